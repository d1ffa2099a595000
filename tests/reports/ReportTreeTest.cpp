/*
 * Exercises the tree that reports are built in: the root holds texts and tables, a table holds
 * rows, a row holds cells, and a cell has a list of texts and tables. The store makes the objects
 * and keeps those outside the tree as detached until they are inserted or the store itself goes.
 * The tests insert, move and remove objects and compare pointers, since an object keeps its
 * identity through all of this. Refused inserts return null.
 */
#include "tests/reports/ReportFixture.h"

namespace qn::test {
namespace {

using ReportTree = ReportFixture;

// Code that builds reports relies on these values for whatever it does not set. A new table has a
// border of 1, for instance, so a table without one has to set 0 explicitly.
TEST_F(ReportTree, NewObjectsStartWithTheirDefaults)
{
    INBRTable& table = *Root().AddTable();
    EXPECT_EQ(table.GetBorder(), 1);
    EXPECT_EQ(table.GetCellPadding(), 0);
    EXPECT_EQ(table.GetCellSpacing(), 0);
    EXPECT_EQ(table.GetWidth(), 1);

    INBRTableRow& row = *table.AddRow();
    EXPECT_EQ(row.GetHeight(), -1);

    INBRTableCell& cell = *row.AddCell();
    EXPECT_EQ(cell.GetColSpan(), 1);
    EXPECT_EQ(cell.GetRowSpan(), 1);
    EXPECT_EQ(cell.GetWidth(), -1);
    EXPECT_EQ(cell.GetAlign(), 1);
    EXPECT_EQ(cell.GetVAlign(), 1);
    EXPECT_FALSE(cell.GetWrap());

    INBRText& text = *Root().AddText();
    EXPECT_EQ(text.GetSize(), 0);
    EXPECT_FALSE(text.GetBold());
    EXPECT_FALSE(text.GetItalic());
    EXPECT_EQ(text.GetHeading(), 0);
    EXPECT_EQ(text.GetColor(), -1);
    // A text that was never set holds an empty value, not a text value of length zero, though both
    // read as an empty string.
    EXPECT_EQ(text.GetValue().GetKind(), CNBRValue::kEmpty);
    EXPECT_EQ(text.GetText(), u"");
}

TEST_F(ReportTree, CellTextIsItsFirstText)
{
    INBRTableCell& cell = *Root().AddTable()->AddRow()->AddCell();
    cell.SetText(u"one");
    // The second call overwrites the text made by the first, so the cell still has one child.
    cell.SetText(u"two");
    EXPECT_EQ(cell.GetListObject()->GetCount(), 1);
    EXPECT_EQ(cell.GetText(), u"two");

    // -1 appends. Texts after the first do not change what the cell's GetText answers.
    cell.GetListObject()->AddText(-1)->SetText(u"second line");
    EXPECT_EQ(cell.GetListObject()->GetCount(), 2);
    EXPECT_EQ(cell.GetText(), u"two");

    // A deleted first text is made again, in front.
    cell.DeleteChild(0);
    cell.SetText(u"three");
    ASSERT_EQ(cell.GetListObject()->GetCount(), 2);
    EXPECT_EQ(cell.GetListObject()->GetAt(0)->AsText()->GetText(), u"three");
    EXPECT_EQ(cell.GetListObject()->GetAt(1)->AsText()->GetText(), u"second line");
}

TEST_F(ReportTree, InsertingAChildAgainKeepsTheOrder)
{
    INBRText* a = Root().AddText();
    INBRText* b = Root().AddText();
    INBRText* c = Root().AddText();
    // The object is already a child here, so the call succeeds but the position is ignored. It is
    // not a way to reorder children.
    EXPECT_EQ(Root().InsertChild(a, 2), a);
    EXPECT_EQ(Root().GetAt(0), a);
    EXPECT_EQ(Root().GetAt(1), b);
    EXPECT_EQ(Root().GetAt(2), c);

    Root().AddText(0)->SetText(u"first");
    EXPECT_EQ(Root().GetAt(0)->AsText()->GetText(), u"first");
    EXPECT_EQ(Root().GetCount(), 4);
}

TEST_F(ReportTree, RemovedObjectsCanBeInsertedAgain)
{
    INBRTable& table = AddGrid(3, 1);
    INBRObject* second = table.GetRow(1);
    // Removing does not destroy: the row loses its parent and passes to the store's detached
    // objects, so the pointer may still be used.
    table.RemoveChildAt(1);
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(Store().GetDetachedCount(), 1u);

    EXPECT_EQ(table.InsertChild(second, 0), second);
    EXPECT_EQ(Store().GetDetachedCount(), 0u);
    // The former middle row is now in front, and its cell came along with it.
    EXPECT_EQ(table.GetRow(0)->GetCell(0)->GetText(), u"r1c0");

    // Made outside the tree, then inserted.
    CNBRTableRow* made = Store().NewRow();
    EXPECT_EQ(table.InsertChild(made, -1), static_cast<INBRObject*>(made));
    // Two rows were left after the removal; the one put back and the new one make four.
    EXPECT_EQ(table.GetRowCount(), 4);
}

TEST_F(ReportTree, AnObjectMovesBetweenComposites)
{
    INBRTable& first = AddGrid(1, 1);
    // A row without cells, so the moved cell will be its only one.
    INBRTable& second = AddGrid(1, 0);
    INBRObject* cell = first.GetRow(0)->GetCell(0);
    // The caller need not remove the cell first; inserting it elsewhere takes it out of its old
    // row.
    EXPECT_EQ(second.GetRow(0)->InsertChild(cell, -1), cell);
    EXPECT_EQ(first.GetRow(0)->GetCellCount(), 0);
    EXPECT_EQ(second.GetRow(0)->GetCellCount(), 1);
    EXPECT_EQ(cell->GetParent(), second.GetRow(0));
}

TEST_F(ReportTree, CompositesRefuseWhatTheyCannotHold)
{
    // Refusals raise soft asserts, which are caught and counted here so that they do not disturb
    // the test.
    SoftAssertCatcher catcher;
    INBRTable& table = AddGrid(1, 1);
    INBRTableCell* cell = table.GetRow(0)->GetCell(0);
    INBRText* text = Root().AddText();

    EXPECT_EQ(table.InsertChild(text, -1), nullptr);     // a table holds rows
    EXPECT_EQ(Root().InsertChild(cell, -1), nullptr);    // the root holds texts and tables
    EXPECT_EQ(cell->InsertChild(&table, -1), nullptr);   // a table inside itself
    EXPECT_EQ(text->InsertChild(Store().NewText(), -1), nullptr); // a leaf
    EXPECT_EQ(cell->InsertChild(&Root(), -1), nullptr);  // the root

    // Objects belong to the store that made them, so a text from a second store is turned away
    // even though the root may hold texts.
    CNBReportStoreManager other(m_formats.get());
    EXPECT_EQ(Root().InsertChild(other.NewText(), -1), nullptr);
    // The table and the text are still in the root: a refused insert leaves the object where it
    // was.
    EXPECT_EQ(Root().GetCount(), 2);
    EXPECT_GE(catcher.count(), 4);
}

TEST_F(ReportTree, OutOfRangeIndicesGiveNothing)
{
    INBRTable& table = AddGrid(1, 1);
    EXPECT_EQ(table.GetRow(-1), nullptr);
    EXPECT_EQ(table.GetRow(1), nullptr);
    EXPECT_EQ(table.GetRow(0)->GetCell(1), nullptr);
    EXPECT_EQ(Root().GetAt(5), nullptr);
    EXPECT_EQ(table.GetChild(3), nullptr);
    // Deleting or removing at a bad position does nothing, so the row count below stays at one.
    table.DeleteRow(4);
    table.RemoveChildAt(-1);
    EXPECT_EQ(table.GetRowCount(), 1);
}

TEST_F(ReportTree, DepthCountsAncestors)
{
    INBRTable& table = AddGrid(1, 1);
    INBRTableCell& cell = *table.GetRow(0)->GetCell(0);
    // The cell's list object is not a level of its own: a table nested in a cell at depth 3 is at
    // depth 4, just like the cell's text.
    INBRTable& nested = *cell.GetListObject()->AddTable();
    EXPECT_EQ(table.GetDepth(), 1);
    EXPECT_EQ(table.GetRow(0)->GetDepth(), 2);
    EXPECT_EQ(cell.GetDepth(), 3);
    EXPECT_EQ(cell.GetFirstText()->GetDepth(), 4);
    EXPECT_EQ(nested.GetDepth(), 4);
    EXPECT_EQ(Root().AddText()->GetDepth(), 1);
    // An object outside the tree has no ancestors and counts 0, the value the root's children
    // would have if the root were not counted.
    EXPECT_EQ(Store().NewText()->GetDepth(), 0);
}

TEST_F(ReportTree, ClearKeepsTheTitle)
{
    Root().SetTitle(u"All tasks");
    AddGrid(2, 2);
    Root().AddText();
    // Clearing empties the root but does not reset it, so when a store is used for another report
    // the old title stays until a new one is set.
    Store().Clear();
    EXPECT_EQ(Root().GetCount(), 0);
    EXPECT_EQ(Root().GetTitle(), u"All tasks");
}

TEST_F(ReportTree, SpansBelowOneCountAsOne)
{
    INBRTableCell& cell = *AddGrid(1, 1).GetRow(0)->GetCell(0);
    // Zero and negative spans read back as 1, so code that steps through columns by the span
    // always moves on.
    cell.SetColSpan(0);
    cell.SetRowSpan(-3);
    EXPECT_EQ(cell.GetColSpan(), 1);
    EXPECT_EQ(cell.GetRowSpan(), 1);
}

TEST_F(ReportTree, StoreReleasesObjectsOutsideTheTree)
{
    // Detached objects, some holding children, go with the store (the sanitizer build
    // reports a leak otherwise).
    auto store = std::make_unique<CNBReportStoreManager>(m_formats.get());
    store->NewText();
    CNBRTableRow* row = store->NewRow();
    row->AddCell()->SetText(u"held by a detached row");
    INBRTable* table = store->GetRoot()->AddTable();
    table->AddRow();
    table->RemoveChildAt(0);
    // Counts the loose text, the loose row and the row taken out of the table. The cell inside the
    // loose row is not counted, because it has a parent.
    EXPECT_EQ(store->GetDetachedCount(), 3u);
    store.reset();
}

} // namespace
} // namespace qn::test
