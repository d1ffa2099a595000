// Live copies of a drag: what BeginLiveMove copies, what it answers, that the copies stay
// outside the undo history and the stored form, and that they paint above every layer.

#include "DrawManagerFixture.h"

#include "drawing/interaction/QNDWYSIWYGManager.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "drawing/kernel/QNDStyle.h"
#include "tests/support/RecordingGraphics.h"

#include <gtest/gtest.h>

// A manager is driven through BeginLiveMove and EndLiveMove with boxes whose copies can be told
// from their sources. LiveMove registers the factory for these classes, clears the undo history
// and binds the live manager before a test body runs. Tests then select boxes, begin a move, read
// the live manager's list through Copies, and compare the originals, undo state, paint log or
// stored bytes with what they were without copies. The records are declared up here because the
// classes below name them before their definitions, which follow the unnamed namespace.
QN_DECLARE_CLASS_RECORD(CLiveTestBox);
QN_DECLARE_CLASS_RECORD(CLiveSilentBox);
QN_DECLARE_CLASS_RECORD(CLiveTestFactory);

namespace {

using namespace qn::test;

// A box whose clone keeps its name (marked) and paint log, so painting shows the copies.
class CLiveTestBox : public CPaintBox {
public:
    QN_RTTI_CLASS(CLiveTestBox)
    using CPaintBox::CPaintBox;
    // A source that is not a CPaintBox gets the base copy only. Otherwise a copy of "a" is called
    // "a'", and handing over the log makes its painting appear in the same sequence as its
    // source's.
    void CopyProperties(const CQNDDrawing& source) override
    {
        CPaintBox::CopyProperties(source);
        if (auto* box = dynamic_cast<const CPaintBox*>(&source)) {
            name = box->name + "'";
            log = box->log;
        }
    }
};

// Writes nothing at all while it is a live copy, as shape drawings do: a table that listed
// such a copy could not be read back.
class CLiveSilentBox : public CLiveTestBox {
public:
    QN_RTTI_CLASS(CLiveSilentBox)
    using CLiveTestBox::CLiveTestBox;
    void Serialize(CQNArch& archive) override
    {
        // The state is asked at write time, so the same class stores normally as an ordinary
        // drawing and contributes no bytes as a copy.
        if (!IsLiveCopy())
            CLiveTestBox::Serialize(archive);
    }
};

class CLiveTestFactory : public CQNDManager {
public:
    QN_RTTI_CLASS(CLiveTestFactory)
    using CQNDManager::CQNDManager;
    // Maps each class record to the function that creates its objects. Both entries are needed,
    // since the save test reads both kinds back in a second kernel.
    void RegisterClasses(FactoryMap& classes) override
    {
        classes[&QN_CLASS_RECORD(CLiveTestBox)] = &MakeObject<CLiveTestBox>;
        classes[&QN_CLASS_RECORD(CLiveSilentBox)] = &MakeObject<CLiveSilentBox>;
    }
};

void RegisterLiveClasses(DrawManagerFixture& f)
{
    {
        // The bracket closes at the inner brace, before ClearAll, so whatever registration leaves
        // in the history is dropped as well.
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        f.Table().RegisterManagerClass(&QN_CLASS_RECORD(CLiveTestFactory), &MakeObject<CLiveTestFactory>);
    }
    f.Undo().ClearAll();
}

struct LiveMove : DrawManagerFixture, ::testing::Test {
    LiveMove()
    {
        RegisterLiveClasses(*this);
        // Called for its binding effect. BeginLiveMove does not bind a manager itself, so without
        // this no copy would be made.
        Manager().GetWYSIWYGManager(); // bound, as the state machine binds it
    }
    CPaintBox* LiveBox(const std::string& name, CQNRect rect, const ClassID* cls = &QN_CLASS_RECORD(CLiveTestBox))
    {
        return Box(name, rect, cls);
    }
    // Goes through the same getter that binds, so a test about a detached manager must not call it
    // after detaching.
    CQNDWYSIWYGManager& Live() { return *Manager().GetWYSIWYGManager(); }
    // Takes a snapshot in list order. An entry that is not a drawing would appear as null, which
    // keeps the size equal to Count. Tests hold on to the result because the live list is empty
    // once the move ends.
    std::vector<CQNDDrawing*> Copies()
    {
        std::vector<CQNDDrawing*> list;
        for (std::size_t i = 0; i < Live().Count(); ++i)
            list.push_back(dynamic_cast<CQNDDrawing*>(Live().At(i)));
        return list;
    }
};

} // namespace

// Each record names its base's record, in step with the C++ inheritance: silent box, test box,
// CPaintBox.
QN_DEFINE_CLASS_RECORD(CLiveTestBox, &QN_CLASS_RECORD(CPaintBox));
QN_DEFINE_CLASS_RECORD(CLiveSilentBox, &QN_CLASS_RECORD(CLiveTestBox));
QN_DEFINE_CLASS_RECORD(CLiveTestFactory, &QN_CLASS_RECORD(CQNDManager));

TEST_F(LiveMove, DrawingZoneCopiesTheWholeSelectionOutsideTheHistory)
{
    CPaintBox* a = LiveBox("a", {10, 10, 50, 50});
    CPaintBox* b = LiveBox("b", {100, 10, 150, 50});
    LiveBox("c", {200, 10, 250, 50});
    // Selected in the reverse of creation order, so the origin checks below can tell selection
    // order from creation order. The third box stays unselected and must not be copied.
    Manager().Select(b);
    Manager().Select(a);
    Undo().ClearAll();

    EXPECT_EQ(Manager().BeginLiveMove(a), nullptr); // a drawing counts as none
    ASSERT_TRUE(Manager().IsLiveMoving());
    const std::vector<CQNDDrawing*> copies = Copies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->GetOrigin(), b->GetOrigin()); // selection order
    EXPECT_EQ(copies[1]->GetOrigin(), a->GetOrigin());
    for (CQNDDrawing* copy : copies) {
        EXPECT_TRUE(copy->IsLiveCopy());
        EXPECT_EQ(copy->GetOwner(), &Live());
        EXPECT_EQ(copy->GetLayer(), nullptr);
        EXPECT_FALSE(Undo().IsTracked(copy));
        // Moves the copies to (105, 15) and (15, 15); the original must still be at (10, 10)
        // afterwards.
        copy->MoveByNotify({5, 5});
    }
    Manager().EndLiveMove();
    EXPECT_FALSE(Manager().IsLiveMoving());
    EXPECT_EQ(Live().Count(), 0u);
    EXPECT_TRUE(copies[0]->IsDeleted());
    // The move holds an update bracket open while it runs, and ending it must bring the count back
    // to zero.
    EXPECT_EQ(Manager().GetUpdateCount(), 0);
    EXPECT_EQ(a->GetOrigin(), CQNPoint(10, 10));
    EXPECT_FALSE(Undo().HasUndo()); // moving the copies recorded nothing
}

TEST_F(LiveMove, HandleCopiesOnlyItsDrawingAndAnswersTheCopysHandle)
{
    CPaintBox* a = LiveBox("a", {10, 10, 50, 50});
    CPaintBox* b = LiveBox("b", {100, 10, 150, 50});
    CPaintBox* c = LiveBox("c", {200, 10, 250, 50});
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        b->ShowHandles(kQNDHandleRight | kQNDHandleBottom);
    }
    // All three are selected, so a single copy proves that the handle, not the selection, decides
    // what is copied.
    for (CPaintBox* d : {a, b, c})
        Manager().Select(d);
    CQNDActiveZone* handle = b->FindZoneOfClass(&QN_CLASS_RECORD(CQNDVBActiveZone));
    ASSERT_NE(handle, nullptr);

    CQNDActiveZone* answer = Manager().BeginLiveMove(handle);
    ASSERT_EQ(Copies().size(), 1u);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetClassID(), handle->GetClassID());
    EXPECT_EQ(answer->GetOwnerDrawing(), Copies()[0]);
    EXPECT_NE(answer, handle);
    // Dragging the copy's handle resizes the copy only.
    answer->MoveByNotify({0, 10});
    // The box is 50 by 40; pulling the bottom handle down by 10 makes the copy 50 by 50 and leaves
    // the original as it was.
    EXPECT_EQ(Copies()[0]->GetSize(), CQNSize(50, 50));
    EXPECT_EQ(b->GetSize(), CQNSize(50, 40));
    Manager().EndLiveMove();
}

TEST_F(LiveMove, AddingACopyAgainOrNothingAddsNothing)
{
    CPaintBox* a = LiveBox("a", {10, 10, 50, 50});
    // AddCopy is called directly, with no move begun, so Clear rather than EndLiveMove empties the
    // list.
    CQNDDrawing* copy = Live().AddCopy(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Live().AddCopy(copy), nullptr);
    EXPECT_EQ(Live().AddCopy(nullptr), nullptr);
    EXPECT_EQ(Live().Count(), 1u);
    Live().Clear();
    EXPECT_EQ(Live().Count(), 0u);
}

TEST_F(LiveMove, NoSelectionOrNoLiveManagerCopiesNothing)
{
    CPaintBox* a = LiveBox("a", {10, 10, 50, 50});
    EXPECT_EQ(Manager().BeginLiveMove(nullptr), nullptr);
    EXPECT_EQ(Live().Count(), 0u);
    Manager().EndLiveMove();
    EXPECT_EQ(Manager().GetUpdateCount(), 0);

    // With a box selected, the refusal below can only come from the detached manager, not from an
    // empty selection.
    Manager().Select(a);
    CQNDWYSIWYGManager* detached = Manager().DetachWYSIWYGManager();
    ASSERT_NE(detached, nullptr);
    EXPECT_FALSE(Manager().HasWYSIWYGManager());
    // Without a bound manager nothing opens: the bracket count stays where it was.
    EXPECT_EQ(Manager().BeginLiveMove(nullptr), nullptr);
    EXPECT_EQ(Manager().GetUpdateCount(), 0);
    EXPECT_FALSE(Manager().IsLiveMoving());
    // Ending a move that never opened must not push the bracket count below zero.
    Manager().EndLiveMove();
    EXPECT_EQ(Manager().GetUpdateCount(), 0);
}

TEST_F(LiveMove, CopiesPaintAboveEveryLayerAndGoWithTheMove)
{
    CPaintBox* a = LiveBox("a", {10, 10, 50, 50});
    // The next box lands on a newer layer than "a", so a copy painted with its source's layer
    // would come before "top" in the log.
    Manager().SetCurrentLayer(Manager().NewLayer());
    LiveBox("top", {20, 20, 60, 60});
    Manager().Select(a);
    Manager().BeginLiveMove(nullptr);
    RecordingGraphics g;
    paintLog.clear();
    Manager().Paint(g, nullptr);
    EXPECT_EQ(paintLog, (std::vector<std::string>{"a", "top", "a'"}));
    Manager().EndLiveMove();
    paintLog.clear();
    Manager().Paint(g, nullptr);
    EXPECT_EQ(paintLog, (std::vector<std::string>{"a", "top"}));
}

TEST_F(LiveMove, SaveDuringADragWritesWhatASaveWithoutOneWrites)
{
    CPaintBox* a = LiveBox("a", {10, 10, 50, 50});
    CPaintBox* silent = LiveBox("s", {100, 10, 150, 50}, &QN_CLASS_RECORD(CLiveSilentBox));
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        a->ShowHandles(0xFF);
        a->GetOwnStyle();
        CPaintBox* child = LiveBox("child", {15, 15, 20, 20});
        // The child is created as a top-level box and moves under its parent here, which is why
        // the loaded manager holds two drawings and the first of them holds one.
        a->Add(child);
    }
    Manager().Select(a);
    Manager().Select(silent);
    Undo().ClearAll();
    // The baseline is stored before the move begins, from the same kernel, so any byte the copies
    // add or change shows up in the comparison.
    const std::vector<std::uint8_t> before = StoreKernel(kernel);

    Manager().BeginLiveMove(nullptr);
    ASSERT_EQ(Copies().size(), 2u);
    // Puts the copy of the first selected box at (40, 40). If it leaked into the store, the bytes
    // would differ.
    Copies()[0]->MoveByNotify({30, 30});
    const std::vector<std::uint8_t> during = StoreKernel(kernel); // the auto-save
    Manager().EndLiveMove();
    EXPECT_EQ(during, before);

    DrawManagerFixture other;
    // The second kernel needs the same factory, or it could not create the two box classes while
    // loading.
    RegisterLiveClasses(other);
    ASSERT_TRUE(LoadKernel(other.kernel, during));
    EXPECT_EQ(other.Manager().Count(), 2u);
    auto* loaded = dynamic_cast<CQNDDrawing*>(other.Manager().At(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetOrigin(), CQNPoint(10, 10));
    EXPECT_EQ(loaded->GetZoneCount(), 8u);
    EXPECT_EQ(loaded->Count(), 1u);
}
