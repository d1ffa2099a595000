// The grid as host of in-place editors: which cells open an editor, where it goes, and the
// update and owner notifications around a commit.
#include "GridEditFixture.h"

#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qn::test;
using ::testing::ElementsAre;

namespace {

// Opens in-place edits on a grid, closes them in different ways, and checks the edited cell, the
// model's names and a shared log afterwards. An edit starts with BeginInplaceEdit, which takes the
// row, the position and the typed key. It ends through EndEdit or CancelEdit, or through an event
// that closes it, such as a proposed scroll or a key in the editor. Editor, owner and model write
// to the same log, so one sequence shows the order between them. Row 0 is the header, so grid row
// r shows the model's rows[r - 1].
TEST(GridInplace, CommitStoresBetweenCommittingAndCommitted)
{
    GridEditFixture f;
    f.Grid().BeginInplaceEdit(2, 1, '5');
    EXPECT_EQ(f.EditCell(), "2,1");
    // With the commit on hide turned off, the log holds only the store that EndEdit itself makes.
    f.editor.commitOnHide = false;
    f.Grid().EndEdit();
    // Key 53 is the character '5', and the numbers after a code are row and column. The owner
    // hears code 1 before the model is written and code 2 after it, and the editor is hidden last.
    // The rectangle is cell (2, 1), 50-100 by 40-59, drawn in by 2 at the left and by 1 at top and
    // bottom.
    EXPECT_THAT(f.log, ElementsAre("editor load", "editor show 52,41-100,58 key 53", "editor font", "code 1 2 1",
                                   "SetName 5", "code 2 2 1", "editor hide"));
    EXPECT_EQ(f.EditCell(), "-1,-1");
    EXPECT_EQ(f.editor.GetEditedObject(), nullptr);
}

TEST(GridInplace, CommitAndWhatTheModelChangesAreOneUndoStep)
{
    GridEditFixture f;
    CQNGridControlCell* cell = f.CellAt(2, 2);
    cell->SetText(u"before");
    // Runs while the typed value is being stored, like a model that changes another cell in
    // response.
    f.editor.onStore = [&] { cell->SetText(u"after"); };
    // Counted after the text was set to "before", so that change cannot be mistaken for the step
    // of the commit.
    const int steps = f.Undo().GetUndoCount();
    f.Grid().BeginInplaceEdit(2, 1, 'x');
    f.Grid().EndEdit();
    EXPECT_EQ(cell->GetText(), u"after");
    EXPECT_EQ(f.Undo().GetUndoCount(), steps + 1);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(cell->GetText(), u"before");
}

// Hiding the window takes its focus, and focus loss commits (LoggingEditor::HideEditor): the
// host has already let go of the editor then, so that commit finds no edit and stores nothing.
TEST(GridInplace, FocusLossWhileClosingStoresNothingMore)
{
    struct Case {
        const char* name;
        bool commit;
        int stores;
    } cases[] = {{"commit", true, 1}, {"cancel", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridEditFixture f;
        f.Grid().BeginInplaceEdit(1, 2, 'k');
        // Drops the entries from opening, so the counts below cover the closing alone.
        f.log.clear();
        if (c.commit)
            f.Grid().EndEdit();
        else
            f.Grid().CancelEdit();
        EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "SetName k"), c.stores);
        EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "code 1 1 2"), c.stores);
        EXPECT_EQ(f.Grid().GetEdit(), nullptr);
        EXPECT_EQ(f.EditCell(), "-1,-1");
        EXPECT_EQ(f.rows[0].name, c.commit ? u"k" : u"Design");
    }
}

TEST(GridInplace, ClosersThatDiscardTheTypedValue)
{
    struct Case {
        const char* name;
        std::function<void(GridEditFixture&)> close;
    } cases[] = {
        {"cancel", [](GridEditFixture& f) { f.Grid().CancelEdit(); }},
        {"scroll", [](GridEditFixture& f) { f.Grid().OnVScrollProposed(1, 20.0); }},
        {"reset layout", [](GridEditFixture& f) { f.Grid().ResetLayout(); }},
        {"editor's escape", [](GridEditFixture& f) { f.editor.OnEditKey(0, 27); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridEditFixture f;
        f.Grid().BeginInplaceEdit(3, 1, '9');
        c.close(f);
        EXPECT_EQ(f.Grid().GetEdit(), nullptr);
        EXPECT_EQ(f.EditCell(), "-1,-1");
        EXPECT_EQ(f.rows[2].name, u"Design");
        // Code 1 announces a commit, so a count of zero shows that no commit was even begun, which
        // the unchanged name alone would not prove.
        EXPECT_EQ(std::count(f.owner.codes.begin(), f.owner.codes.end(), 1), 0);
    }
}

TEST(GridInplace, EditorsEnterCommits)
{
    GridEditFixture f;
    f.Grid().BeginInplaceEdit(3, 1, '9');
    // 13 is Enter. The commit happens inside the call, so the name is stored and the edit closed
    // by the time it returns.
    EXPECT_TRUE(f.editor.OnEditKey(0, 13));
    EXPECT_EQ(f.rows[2].name, u"9");
    EXPECT_EQ(f.Grid().GetEdit(), nullptr);
    EXPECT_FALSE(f.editor.OnEditKey(0, 'a')) << "other keys are the window's";
}

TEST(GridInplace, RefusedCellsOpenNothing)
{
    struct Case {
        const char* name;
        int row;
        int position;
        std::function<void(GridEditFixture&)> prepare;
    } cases[] = {
        {"header row", 0, 1, nullptr},
        {"no such row", 9, 1, nullptr},
        {"no such position", 1, 3, nullptr},
        {"column without editor", 1, 0, nullptr},
        {"read-only cell", 1, 1, [](GridEditFixture& f) { f.CellAt(1, 1)->SetFlags(kGridCellReadOnly, true); }},
        {"row without data object", 1, 1,
         [](GridEditFixture& f) { f.Grid().GetLayoutRow(1)->SetDataObject(nullptr); }},
        {"scrolled out of the client area", 1, 1,
         [](GridEditFixture& f) {
             // The client area then shows content from y 60 to 100, while row 1 lies at 20 to 39,
             // so no part of the cell is left to put an editor on.
             f.Grid().SetClientSize(400.0, 40.0);
             f.Grid().SetScrollPosition(0.0, 60.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridEditFixture f;
        // Calling an empty std::function throws, and the cases without a preparation pass nullptr.
        if (c.prepare)
            c.prepare(f);
        CQNRect rect;
        CQNGridControlCell* cell = nullptr;
        EXPECT_FALSE(f.Grid().CanEditCell(c.row, c.position, rect, cell));
        // Starting on a refused cell must do nothing at all, because callers may start an edit
        // without asking CanEditCell first.
        f.Grid().BeginInplaceEdit(c.row, c.position, 0);
        EXPECT_EQ(f.Grid().GetEdit(), nullptr);
        EXPECT_EQ(f.EditCell(), "-1,-1");
    }
}

TEST(GridInplace, ReadOnlyBitIsTheOnlyBarOfAnEditableColumn)
{
    GridEditFixture f;
    f.CellAt(1, 1)->SetFlags(kGridCellReadOnly, true);
    CQNRect rect;
    CQNGridControlCell* cell = nullptr;
    EXPECT_FALSE(f.Grid().CanEditCell(1, 1, rect, cell));
    f.CellAt(1, 1)->SetFlags(kGridCellReadOnly, false);
    EXPECT_TRUE(f.Grid().CanEditCell(1, 1, rect, cell));
    // On success the last argument receives the grid's own cell object.
    EXPECT_EQ(cell, f.CellAt(1, 1));
}

TEST(GridInplace, CellsOwnEditorComesBeforeItsColumns)
{
    GridEditFixture f;
    LoggingEditor own(f.log, "own");
    f.CellAt(2, 0)->SetInplaceEdit(&own); // the fixed column has no editor of its own
    EXPECT_EQ(own.GetHost(), &f.Grid());
    f.Grid().BeginInplaceEdit(2, 0, 0);
    EXPECT_EQ(f.Grid().GetEdit(), &own);
    // Needed before the next start: a start while an edit is open is ignored, and the last check
    // would then pass on the old edit.
    f.Grid().CancelEdit();
    // Position 1 does have a column editor, so here the cell's own one has to win over it, not
    // just fill a gap.
    f.CellAt(2, 1)->SetInplaceEdit(&own);
    f.Grid().BeginInplaceEdit(2, 1, 0);
    EXPECT_EQ(f.Grid().GetEdit(), &own);
}

TEST(GridInplace, SecondStartWhileOpenIsIgnored)
{
    GridEditFixture f;
    f.Grid().BeginInplaceEdit(1, 1, 'a');
    f.Grid().BeginInplaceEdit(2, 2, 'b');
    // The open edit is neither moved nor committed, and its text keeps the first key.
    EXPECT_EQ(f.EditCell(), "1,1");
    EXPECT_EQ(f.editor.text, "a");
}

TEST(GridInplace, EditorCoversTheVisiblePartOfTheTextArea)
{
    GridEditFixture f;
    // Column 2 spans 101-152; the client area ends at 120.
    f.Grid().SetClientSize(120.0, 300.0);
    f.Grid().BeginInplaceEdit(1, 2, 0);
    // Left is 101 + 2 = 103 and the right edge is cut from 152 to the client's 120. Top and bottom
    // are 20 + 1 and 39 - 1.
    EXPECT_EQ(RectText(f.editor.shownAt), "103,21-120,38");
    f.Grid().CancelEdit();
    // Scrolled down by 20: row 2 shows where row 1 was.
    f.Grid().SetClientSize(400.0, 300.0);
    f.Grid().SetScrollPosition(0.0, 20.0);
    f.Grid().BeginInplaceEdit(2, 1, 0);
    // Row 2 starts at content y 40, so its editor's top is 40 - 20 + 1 = 21: the rectangle is in
    // client coordinates.
    EXPECT_EQ(RectText(f.editor.shownAt), "52,21-100,38");
}

TEST(GridInplace, ClickStartOpensAtThePointWithinTheCell)
{
    GridEditFixture f;
    f.Grid().BeginInplaceEdit(1, 1, 0, 60.0, 30.0);
    // The point is passed on relative to the editor's corner, not the cell's: 60 - 52 = 8 and 30 -
    // 21 = 9.
    EXPECT_EQ(f.log[1], "editor show 52,21-100,38 at 8,9");
}

} // namespace

namespace {

// The owner may keep its editors longer than the grid: a grid that goes with an edit open
// closes it without storing and leaves the editor without a host.
TEST(GridInplace, GridGoingAwayReleasesItsOpenEditor)
{
    // Log and editor are declared outside the block so that they outlive the grid and can still be
    // examined after it is gone.
    EditLog log;
    LoggingEditor editor(log, "kept");
    {
        GridEditFixture f;
        f.Grid().GetColumn(2)->SetInplaceEdit(&editor);
        f.Grid().BeginInplaceEdit(1, 2, 'z');
        ASSERT_EQ(f.Grid().GetEdit(), &editor);
    }
    EXPECT_EQ(editor.GetHost(), nullptr);
    EXPECT_EQ(editor.GetEditedObject(), nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "SetName z"), 0);
}

} // namespace
