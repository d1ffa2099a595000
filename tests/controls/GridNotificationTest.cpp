// The grid notification record and its codes.
#include "GridFixture.h"

#include <gtest/gtest.h>

namespace {

// Fixes the numbers of the notification codes and checks how a question travels from the grid to
// its listener and back. Notify wraps code, object and value in a record, the listener may
// overwrite the value, and Notify returns what the record then holds. Owner plays that listener
// and keeps what it saw for the checks.
TEST(GridNotification, CodesKeepTheirNumbers)
{
    // The numbers have gaps: 3, 11, 14, 15 and 19 do not occur here. Each code is checked by
    // itself, because an enumerator added without a number could shift those after it.
    const std::pair<GridNotifyCode, int> codes[] = {
        {GridNotifyCode::InplaceEditCommitting, 1}, {GridNotifyCode::InplaceEditCommitted, 2},
        {GridNotifyCode::FocusCellChanged, 4},      {GridNotifyCode::SelectionChanged, 5},
        {GridNotifyCode::SelectionRepainted, 6},    {GridNotifyCode::QueryCellFont, 7},
        {GridNotifyCode::CustomDrawCell, 8},        {GridNotifyCode::NodeButtonPressed, 9},
        {GridNotifyCode::CellDoubleClicked, 10},    {GridNotifyCode::RowHeightChanged, 12},
        {GridNotifyCode::ColumnWidthChanged, 13},   {GridNotifyCode::NodeExpanded, 16},
        {GridNotifyCode::DragStarting, 17},         {GridNotifyCode::UserDragOver, 18},
        {GridNotifyCode::UserDragDrop, 20},         {GridNotifyCode::RowDropQuery, 21},
        {GridNotifyCode::RowsDropped, 22},          {GridNotifyCode::RowsSorted, 23},
        {GridNotifyCode::RowsFiltered, 24},         {GridNotifyCode::RowsRebuilt, 25},
        {GridNotifyCode::ContextMenuRequested, 26},
    };
    for (auto [code, number] : codes)
        EXPECT_EQ(static_cast<int>(code), number);
}

// An owner answering questions through the record's value.
class Owner : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        // The static_cast below checks nothing at run time, so other kinds of notification must be
        // turned away first.
        if (!n->IsKindOf(&QN_CLASS_RECORD(CQNGridNotificationMessage)))
            return false;
        auto* message = static_cast<CQNGridNotificationMessage*>(n);
        grid = message->GetGrid();
        codes.push_back(static_cast<int>(message->GetNotifyCode()));
        if (message->GetNotifyCode() == GridNotifyCode::DragStarting)
            message->SetValue(0);
        if (message->GetNotifyCode() == GridNotifyCode::NodeExpanded) {
            expandedRow = static_cast<int>(message->GetObject());
            expandedValue = static_cast<int>(message->GetValue());
        }
        return false;
    }
    CQNGridControl* grid = nullptr;
    std::vector<int> codes;
    // -2 differs from the row 1 and value 0 expected later, so a notification that never came is
    // noticed.
    int expandedRow = -2;
    int expandedValue = -2;
};

TEST(GridNotification, OwnersAnswerThroughTheValue)
{
    qn::test::GridFixture f;
    f.AddColumns(1);
    Owner owner;
    f.Grid().AddListener(&owner);
    CQNGridDragStart press{2, 1, 10.5, 20.5};
    const std::intptr_t answer =
        f.Grid().Notify(GridNotifyCode::DragStarting, reinterpret_cast<std::intptr_t>(&press), 1);
    EXPECT_EQ(answer, 0) << "the owner refused the drag";
    EXPECT_EQ(owner.grid, &f.Grid());
    EXPECT_TRUE(CQNGridNotificationMessage(GridNotifyCode::RowsRebuilt, 0, 0, nullptr)
                    .IsKindOf(&QN_CLASS_RECORD(CQNNotificationMessage)));

    f.Grid().BeginUpdate();
    CQNGridControlNode* node = f.Root().InsertChild(-1);
    f.Grid().EndUpdate();
    // Collapsing the node itself, not through the grid, must still notify the grid's listeners,
    // with its layout row as object and 0 as value.
    node->SetExpanded(false);
    EXPECT_EQ(owner.expandedRow, 1);
    EXPECT_EQ(owner.expandedValue, 0);
    EXPECT_FALSE(node->IsExpanded());
    f.Grid().RemoveListener(&owner);
}

} // namespace
