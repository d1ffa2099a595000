// Copy, Cut and Paste of task subtrees in the running shell, by keys typed into the task grid,
// over the offscreen clipboard: where pasted tasks land, their styles, undo and redo, and
// payloads that must be refused whole.
#include "tests/app/GanttShellFixture.h"

#include "appdata/GTCommandIds.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/styles/QNGridControlStyle.h"
#include "drawing/kernel/QNDDrawing.h"
#include "drawing/kernel/QNDStyle.h"
#include "framework/QNClipboardController.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTProject.h"
#include "model/GTTreeItem.h"
#include "views/gantt/GTGanttViewData.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace gantt_clipboard_test {

using Bytes = std::vector<std::uint8_t>;

// P is a phase holding C1 and C2; T3 follows it.
class GanttClipboard : public qn::test::GanttShellFixture {
protected:
    // Builds the tree inside one update bracket, settles once the bracket has closed, and clears
    // the undo history last, so the steps counted by the tests are those of their own commands and
    // not of this setup.
    void SetUp() override
    {
        GanttShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenChart());
        {
            CQNUpdateBracket<CQNKernel> update(*Kernel());
            // Deletes at index 0 until no child is left, because the chart may open with tasks of
            // its own and the tests compare the whole list of top-level names and fixed row
            // numbers.
            IGTTask* root = project->GetSummaryTask();
            while (root->GetChildCount() > 0)
                root->DeleteChild(0);
            P = root->InsertChild(-1);
            C1 = P->InsertChild(-1);
            C2 = P->InsertChild(-1);
            T3 = root->InsertChild(-1);
            P->SetName(u"P");
            C1->SetName(u"C1");
            C2->SetName(u"C2");
            T3->SetName(u"T3");
        }
        Settle();
        model->GetStateUndoManager()->ClearAll();
    }

    IGTTask* Root() const { return project->GetSummaryTask(); }
    // Reads the direct children of the summary task only. C1 and C2 show up here only if a command
    // lifts them or their copies to the top level.
    std::vector<std::u16string> TopNames() const
    {
        std::vector<std::u16string> names;
        for (int i = 0; i < Root()->GetChildCount(); ++i)
            names.push_back(Root()->GetChild(i)->GetName());
        return names;
    }
    CQNGridControlRow* Row(IGTTask* task) const
    {
        CQNGridControlNode* node = Node(task);
        return node ? node->GetRow() : nullptr;
    }
    // Gives null both when the task has no entry in the controller and when its entry holds no bar
    // of this type, so a check for non-null covers both.
    CQNDDrawing* Bar(IGTTask* task) const
    {
        const SGTGanttItemEntry* entry = controller->FindItemEntry(task);
        return entry ? dynamic_cast<CQNDDrawing*>(entry->bar) : nullptr;
    }
    std::u16string RowStyleName(IGTTask* task) const
    {
        CQNGridControlRow* row = Row(task);
        IQNStyle* style = row ? row->GetStyle() : nullptr;
        return style ? style->GetName() : u"";
    }
    CQNGridKernel& GridKernel() const { return *frame->GetGanttViewData()->GetGridKernel(); }
    // The grid styles of that name.
    int GridStylesNamed(const std::u16string& name) const
    {
        int count = 0;
        // Searches every object of the grid kernel, not just the styles that rows use. An object
        // still listed but no longer alive is left out, which matters when styles are counted
        // after an undo.
        for (const auto& [id, object] : GridKernel().GetObjectManager().GetObjects())
            if (auto* style = dynamic_cast<CQNGridControlStyle*>(object); style && style->IsAlive() && style->GetName() == name)
                ++count;
        return count;
    }

    // Asks for the size first and then fills a buffer of that size. When the clipboard cannot be
    // opened the result is an empty vector, which the size check in the damaged payload test would
    // catch.
    Bytes ClipboardBytes() const
    {
        IQNClipboardController& clipboard = *GetClipboardController();
        Bytes bytes;
        if (clipboard.Open(true)) {
            bytes.resize(clipboard.GetDataSize(RegisterTaskClipboardFormat()));
            clipboard.GetData(RegisterTaskClipboardFormat(), bytes.data(), bytes.size());
            clipboard.Close();
        }
        return bytes;
    }
    // A failed ASSERT returns from this helper only, not from the test that called it. A caller
    // that must stop there wraps the call in ASSERT_NO_FATAL_FAILURE.
    void SetClipboardBytes(const Bytes& bytes) const
    {
        IQNClipboardController& clipboard = *GetClipboardController();
        ASSERT_TRUE(clipboard.Open(false));
        ASSERT_TRUE(clipboard.SetData(RegisterTaskClipboardFormat(), bytes.data(), bytes.size()));
        ASSERT_TRUE(clipboard.Close());
    }

    IGTTask* P = nullptr;
    IGTTask* C1 = nullptr;
    IGTTask* C2 = nullptr;
    IGTTask* T3 = nullptr;
};

TEST_F(GanttClipboard, APhaseCopiedWithItsChildGoesOnceBeforeTheFocus)
{
    // C1 is selected along with its own parent. The copy has to drop it as a separate item, or it
    // would be pasted a second time beside P.
    Select({P, C1}, P);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(UndoSteps(), 0);
    Select({T3}, T3);
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(TopNames(), (std::vector<std::u16string>{u"P", u"P", u"T3"}));
    IGTTask* pasted = Root()->GetChild(1);
    // Both children arrive although only C1 was selected: copying a phase takes its whole subtree.
    ASSERT_EQ(pasted->GetChildCount(), 2);
    EXPECT_EQ(pasted->GetChild(0)->GetName(), u"C1");
    EXPECT_EQ(pasted->GetChild(1)->GetName(), u"C2");
    // Rows and bars for every pasted task, in tree order.
    for (IGTTask* task : {pasted, pasted->GetChild(0), pasted->GetChild(1)}) {
        EXPECT_NE(Row(task), nullptr);
        EXPECT_NE(Bar(task), nullptr);
    }
    // One header row comes before the tasks, so P, C1 and C2 take rows 1 to 3 and the pasted phase
    // row 4. The row counts below follow the same sum: 4 tasks make 5 rows, 7 tasks make 8.
    EXPECT_EQ(controller->TaskGrid().ShownRowOf(controller->ItemOfTask(pasted)), 4);
    EXPECT_EQ(UndoSteps(), 1);

    ASSERT_TRUE(model->Undo());
    Settle();
    EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"P", u"T3"}));
    EXPECT_EQ(grid->GetLayoutRowCount(), 5);
    ASSERT_TRUE(model->Redo());
    Settle();
    EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"P", u"P", u"T3"}));
    EXPECT_EQ(grid->GetLayoutRowCount(), 8);
}

TEST_F(GanttClipboard, WithoutAFocusPastesGoAfterTheLastTaskWithNewIds)
{
    Select({T3}, T3);
    Key(Qt::Key_C, Qt::ControlModifier);
    Select({}, nullptr);
    Key(Qt::Key_V, Qt::ControlModifier);
    // Shift+Insert is the second key for Paste. Using it here also shows that the first paste left
    // the clipboard data in place.
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_EQ(TopNames(), (std::vector<std::u16string>{u"P", u"T3", u"T3", u"T3"}));
    const std::int32_t first = Root()->GetChild(2)->GetID();
    const std::int32_t second = Root()->GetChild(3)->GetID();
    EXPECT_NE(first, T3->GetID());
    EXPECT_NE(second, T3->GetID());
    EXPECT_NE(first, second);
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(GanttClipboard, CutIsUndoneAndLeavesTheClipboardToPasteFrom)
{
    Select({C2}, C2);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(P->GetChildCount(), 1);
    ASSERT_TRUE(model->Undo());
    Settle();
    EXPECT_EQ(P->GetChildCount(), 2);
    Select({T3}, T3);
    EXPECT_TRUE(Action(ID_EDIT_PASTE)->isEnabled());
    Key(Qt::Key_V, Qt::ControlModifier);
    // C2 was cut from inside P but lands at the top level: the parent comes from the focused T3,
    // not from where the task used to be.
    EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"P", u"C2", u"T3"}));
}

// Row and bar styles travel with their tasks. Two rows sharing one style carry it once, and
// both pasted rows take the one new style.
TEST_F(GanttClipboard, StylesTravelWithTheirRowsAndBars)
{
    IQNStyle* shared = Row(C1)->GetOwnStyle();
    ASSERT_NE(shared, nullptr);
    shared->SetName(u"shared rows");
    // C2 now uses the very style object of C1, not an equal copy, which is what the sharing checks
    // after the paste depend on.
    Row(C2)->SetStyle(shared);
    CQNDStyle* barStyle = Bar(T3)->GetOwnStyle();
    ASSERT_NE(barStyle, nullptr);
    barStyle->SetName(u"blue bar");
    model->GetStateUndoManager()->ClearAll();

    Select({P, T3}, P);
    Key(Qt::Key_C, Qt::ControlModifier);
    Select({}, nullptr);
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(TopNames(), (std::vector<std::u16string>{u"P", u"T3", u"P", u"T3"}));
    IGTTask* pastedP = Root()->GetChild(2);
    IGTTask* pastedT3 = Root()->GetChild(3);
    IGTTask* pastedC1 = pastedP->GetChild(0);
    IGTTask* pastedC2 = pastedP->GetChild(1);

    EXPECT_EQ(RowStyleName(pastedC1), u"shared rows");
    EXPECT_EQ(Row(pastedC1)->GetStyle(), Row(pastedC2)->GetStyle());
    EXPECT_NE(Row(pastedC1)->GetStyle(), shared);
    // The original and one copy make 2. If each pasted row had brought its own copy of the style,
    // the count would be 3.
    EXPECT_EQ(GridStylesNamed(u"shared rows"), 2);
    // P was never given a style of its own, so its copy must fall back to the grid's default style
    // instead of getting a new one.
    EXPECT_EQ(Row(pastedP)->GetStyle(), GridKernel().GetDefaultStyle());
    ASSERT_NE(Bar(pastedT3)->GetStyle(false), nullptr);
    EXPECT_NE(Bar(pastedT3)->GetStyle(false), barStyle);
    EXPECT_EQ(Bar(pastedT3)->GetStyle(false)->GetName(), u"blue bar");
    EXPECT_EQ(UndoSteps(), 1);

    ASSERT_TRUE(model->Undo());
    Settle();
    EXPECT_EQ(GridStylesNamed(u"shared rows"), 1);
}

// Payloads from outside are checked before anything changes: a damaged one leaves the tasks,
// rows, bars and undo history as they were.
TEST_F(GanttClipboard, DamagedPayloadsAreRefusedWhole)
{
    // Giving T3 a row style of its own puts exactly one row pair into the payload, which fixes the
    // layout of the tail that the patches below count back from.
    IQNStyle* style = Row(T3)->GetOwnStyle();
    style->SetName(u"row");
    model->GetStateUndoManager()->ClearAll();
    Select({T3}, T3);
    Key(Qt::Key_C, Qt::ControlModifier);
    const Bytes good = ClipboardBytes();
    // The tail: the row pair count (1), the pair {item, style}, the bar pair count (0).
    ASSERT_GT(good.size(), 24u);
    const size_t end = good.size();

    // Takes the bytes by value, so each case damages a fresh copy and the good payload stays
    // intact for the last check. The four bytes from the given offset must lie inside the buffer.
    auto patch = [](Bytes bytes, size_t at, std::uint32_t value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The tail is four 32-bit values: row pair count at end - 16, item at end - 12, style at end -
    // 8, bar pair count at end - 4. Cutting 6 bytes therefore removes the bar count and half of
    // the style id. P's id is a real one in this project, but P was not copied, so a pair naming
    // it must still be refused.
    const Case cases[] = {
        {"truncated in the tasks", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 3))},
        {"truncated in the pairs", Bytes(good.begin(), good.end() - 6)},
        {"newer version", patch(good, 0, 0x7FFF)},
        {"unknown class", patch(good, 8, 0x7FFF)},
        {"object count past the end", patch(good, 4, 0x7FFFFFFF)},
        {"pair count past the end", patch(good, end - 16, 0x10000000)},
        {"bar pair count past the end", patch(good, end - 4, 1000)},
        {"pair item outside the set", patch(good, end - 12, static_cast<std::uint32_t>(P->GetTreeItem()->GetID()))},
        {"pair style outside the set", patch(good, end - 8, 999999)},
        {"empty", Bytes{}},
    };
    // With the focus on C1, a payload wrongly accepted would add a child to P, which the child
    // count in the loop would show even though the top-level names stay the same.
    Select({C1}, C1);
    const int rows = grid->GetLayoutRowCount();
    const size_t entries = controller->ReadMaps()->items.size();
    const std::u16string styleOfP = RowStyleName(P);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes.empty()) {
            // The empty case opens the clipboard for writing and closes it without setting any
            // data, instead of passing a payload of length zero.
            IQNClipboardController& clipboard = *GetClipboardController();
            ASSERT_TRUE(clipboard.Open(false));
            clipboard.Close();
        } else {
            ASSERT_NO_FATAL_FAILURE(SetClipboardBytes(c.bytes));
        }
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"P", u"T3"}));
        EXPECT_EQ(P->GetChildCount(), 2);
        EXPECT_EQ(grid->GetLayoutRowCount(), rows);
        EXPECT_EQ(controller->ReadMaps()->items.size(), entries);
        EXPECT_EQ(RowStyleName(P), styleOfP);
        // A refused paste must not leave even an empty step behind, or Undo would be offered with
        // nothing to take back.
        EXPECT_EQ(UndoSteps(), 0);
    }
    // The payload itself was sound.
    SetClipboardBytes(good);
    Key(Qt::Key_V, Qt::ControlModifier);
    // The intact payload goes in before the focused C1, so it becomes child 0 of P and brings its
    // row style along. This shows that the refusals came from the damage and not from the setup.
    EXPECT_EQ(P->GetChildCount(), 3);
    EXPECT_EQ(RowStyleName(P->GetChild(0)), u"row");
}

} // namespace
