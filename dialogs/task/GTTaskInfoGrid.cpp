/*
 * Joins a grid kernel, the objects behind its rows and a host window that may come and go.
 * BuildColumns has to run first: until then GetGrid answers null, the row queries answer empty,
 * and AddRow must not be called. Rows hold raw pointers to objects owned by m_objects, so a row is
 * removed before its object is deleted. A committed edit comes back through OnNotify, which has
 * the derived class rewrite the row's texts and then calls the page's callback.
 */
#include "dialogs/task/GTTaskInfoGrid.h"

#include "appdata/GTApplicationData.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "platform/WQNView.h"
#include "platform/WQNWndWin.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>

#include <algorithm>

namespace {

// 3 << 2 is 12, so this takes bits 2 and 3 of the four bits in kAlignMask.
constexpr std::uint32_t kVerticalCentre = 3u << 2;
constexpr std::uint32_t kAlignMask = 15u;

// Null for a null row or a column past the end; a negative column is not checked, so callers must
// not pass one.
CQNGridControlCell* CellOf(CQNGridControlRow* row, int column)
{
    return row && column < row->GetChildCount() ? static_cast<CQNGridControlCell*>(row->GetChild(column)) : nullptr;
}

void Align(CQNGridControlCell* cell, std::uint32_t horizontal)
{
    if (!cell)
        return;
    // The old alignment bits are cleared first, since setting flags alone would mix them with the
    // new ones.
    cell->SetFlags(kAlignMask, false);
    cell->SetFlags(horizontal | kVerticalCentre, true);
}

// Keys of the host window go to the grid's view (the window's own handling); Escape then also
// closes the sheet, as it would from any other control.
class CGTHostKeys final : public QObject {
public:
    // The filter is a child of the host and is deleted with it. The grid is held by reference and
    // must outlive the host's events.
    CGTHostKeys(CWQNWndWin& host, CGTTaskInfoGrid& grid) : QObject(&host), m_grid(grid) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* host = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Hide) {
            // An open editor's window lives in the host while shown: end the edit before the
            // host goes with the page.
            if (CQNGridControl* grid = m_grid.GetGrid(); grid && grid->IsInplaceEditOpen())
                grid->EndInplaceEdit();
            return false;
        }
        if (event->type() != QEvent::KeyPress || m_forwarding)
            return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // sendEvent runs this filter again for the same host. The flag lets that inner pass
        // through to the window; without it Escape would recurse without end.
        m_forwarding = true;
        QCoreApplication::sendEvent(host, event);
        m_forwarding = false;
        if (auto* dialog = qobject_cast<QDialog*>(host->window()))
            dialog->reject();
        // The host has already had the key from sendEvent, so the original is stopped here and not
        // handled twice.
        return true;
    }

private:
    CGTTaskInfoGrid& m_grid;
    bool m_forwarding = false;
};

} // namespace

CGTTaskInfoGrid::CGTTaskInfoGrid() = default;

CGTTaskInfoGrid::~CGTTaskInfoGrid()
{
    // m_host turns null by itself when Qt deletes the window with its parent, so the view is
    // detached only from a host that still exists.
    if (m_host && m_kernel)
        m_host->GetView()->RemoveListener(&GetGrid()->GetFrameworkView());
    if (m_kernel) {
        // Listening ends before the rows go: the derived part is already destroyed, and a
        // notification reaching SetRowTexts would be a pure virtual call. Empty is needed because
        // m_objects is destroyed before m_kernel, whose rows still point at the objects.
        GetGrid()->RemoveListener(this);
        Empty();
    }
}

CQNGridControl* CGTTaskInfoGrid::GetGrid() const
{
    return m_kernel ? m_kernel->GetGridControl() : nullptr;
}

void CGTTaskInfoGrid::BuildColumns(const std::vector<Column>& columns)
{
    // Call this before MakeHost, which attaches the view only when a kernel exists.
    m_kernel = std::make_unique<CQNGridKernel>(nullptr);
    m_kernel->Init();
    CQNGridControl& grid = *GetGrid();
    grid.BeginUpdate();
    grid.ResetLayout();
    grid.ShowHeader(true);
    grid.ShowTree(false);
    for (const Column& column : columns) {
        const int index = grid.AddColumn(column.width, column.caption);
        grid.GetColumn(index)->SetResizable(true);
        Align(CellOf(grid.GetHeaderRow(), index), kGridCellAlignCentre);
    }
    grid.SetRowsComparator(this);
    grid.EndUpdate();
    grid.AddListener(this);
}

void CGTTaskInfoGrid::Empty()
{
    CQNGridControl* grid = GetGrid();
    if (!grid)
        return;
    if (grid->IsInplaceEditOpen())
        grid->CancelInplaceEdit();
    grid->BeginUpdate();
    while (grid->GetRoot()->GetChildCount() > 0)
        grid->RemoveNode(grid->GetRoot(), grid->GetRoot()->GetChildCount() - 1);
    grid->EndUpdate();
    // Only now does no row point at these objects.
    m_objects.clear();
}

CQNGridControlNode* CGTTaskInfoGrid::AddRow(std::unique_ptr<CQNInplaceEditBaseData> object, unsigned editable)
{
    CQNGridControl& grid = *GetGrid();
    grid.BeginUpdate();
    CQNGridControlNode* node = grid.InsertNode(grid.GetRoot(), -1);
    // The object is bound before SetRowTexts reads it. Moving the unique_ptr into m_objects leaves
    // the object's address unchanged, so the row's pointer stays valid.
    CQNGridControlRow* row = node->GetRow();
    row->SetDataObject(object.get());
    m_objects.push_back(std::move(object));
    for (int column = 0; column < row->GetChildCount(); ++column) {
        CQNGridControlCell* cell = CellOf(row, column);
        // Example: editable 5 (binary 101) leaves columns 0 and 2 editable and makes the others
        // read-only. SetRowTexts runs afterwards, so a SetCell call there overrides this mask.
        cell->SetFlags(kGridCellReadOnly, (editable & (1u << column)) == 0);
        Align(cell, column == 0 ? kGridCellAlignLeft : kGridCellAlignCentre);
    }
    SetRowTexts(node);
    grid.EndUpdate();
    return node;
}

void CGTTaskInfoGrid::RemoveRow(int index)
{
    CQNGridControl* grid = GetGrid();
    // Looked up before the node is removed, because afterwards the index names the next row. To
    // remove several rows, go from the highest index down.
    CQNInplaceEditBaseData* object = GetRowObject(index);
    if (!grid || index < 0 || index >= GetRowCount())
        return;
    grid->BeginUpdate();
    grid->RemoveNode(grid->GetRoot(), index);
    grid->EndUpdate();
    std::erase_if(m_objects, [object](const auto& kept) { return kept.get() == object; });
}

CQNInplaceEditBaseData* CGTTaskInfoGrid::GetRowObject(int index) const
{
    CQNGridControl* grid = GetGrid();
    if (!grid || index < 0 || index >= GetRowCount())
        return nullptr;
    CQNGridControlNode* node = grid->GetRoot()->GetChildNode(index);
    return node && node->GetRow() ? node->GetRow()->GetDataObject() : nullptr;
}

int CGTTaskInfoGrid::GetRowCount() const
{
    CQNGridControl* grid = GetGrid();
    return grid ? grid->GetRoot()->GetChildCount() : 0;
}

std::vector<int> CGTTaskInfoGrid::GetSelectedRowIndexes() const
{
    CQNGridControl* grid = GetGrid();
    std::vector<int> layoutRows;
    std::vector<int> rows;
    if (!grid || !grid->GetSelectedRows(layoutRows))
        return rows;
    // Layout rows count the fixed rows too. With one fixed row, layout rows 3, 0, 1, 3 become 2,
    // 0, 2 and, after the sort and unique, 0, 2.
    for (int layoutRow : layoutRows)
        if (layoutRow >= grid->GetFixedRowCount())
            rows.push_back(layoutRow - grid->GetFixedRowCount());
    std::sort(rows.begin(), rows.end());
    // unique drops only neighbouring duplicates, so it relies on the sort.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void CGTTaskInfoGrid::FocusRow(int index)
{
    // The reverse of the shift in GetSelectedRowIndexes; an index out of range is ignored.
    if (CQNGridControl* grid = GetGrid(); grid && index >= 0 && index < GetRowCount())
        grid->SetFocusCell(index + grid->GetFixedRowCount(), 0, true, true);
}

void CGTTaskInfoGrid::SetCell(CQNGridControlNode* node, int column, const std::u16string& text, bool editable)
{
    if (CQNGridControlCell* cell = CellOf(node ? node->GetRow() : nullptr, column)) {
        cell->SetText(text);
        cell->SetFlags(kGridCellReadOnly, !editable);
    }
}

std::u16string CGTTaskInfoGrid::GetCellText(int row, int column) const
{
    CQNGridControl* grid = GetGrid();
    if (!grid || row < 0 || row >= GetRowCount())
        return {};
    const CQNGridControlCell* cell = CellOf(grid->GetRoot()->GetChildNode(row)->GetRow(), column);
    return cell ? cell->GetText() : std::u16string();
}

CWQNWndWin* CGTTaskInfoGrid::MakeHost(QWidget& parent)
{
    // The view leaves the previous host, if that is still alive, before it joins the new one.
    if (m_host && m_kernel)
        m_host->GetView()->RemoveListener(&GetGrid()->GetFrameworkView());
    // The parent widget owns the window; m_host only observes it.
    m_host = new CWQNWndWin(&parent);
    m_host->setObjectName(QStringLiteral("c1475"));
    m_host->setFrameShape(QFrame::StyledPanel);
    m_host->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_host->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_host->setFocusPolicy(Qt::StrongFocus);
    m_host->installEventFilter(new CGTHostKeys(*m_host, *this));
    if (m_kernel)
        m_host->GetView()->AddListener(&GetGrid()->GetFrameworkView());
    return m_host;
}

// Answers false even for codes it handles; results for the grid travel back in the message's
// value.
bool CGTTaskInfoGrid::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    if (!notification->IsKindOf(&QN_CLASS_RECORD(CQNGridNotificationMessage)))
        return false;
    auto* message = static_cast<CQNGridNotificationMessage*>(notification);
    switch (static_cast<GridNotifyCode>(message->GetNotifyCode())) {
    case GridNotifyCode::InplaceEditCommitted: {
        CQNGridControl* grid = GetGrid();
        // For this code the message's object is a layout row number. If no node is found for it
        // the texts stay as they are, but onCommitted is still called.
        auto* row = grid ? grid->GetLayoutRow(int(message->GetObject())) : nullptr;
        if (CQNGridControlNode* node = row ? grid->GetNodeOfRow(row) : nullptr)
            SetRowTexts(node);
        if (onCommitted)
            onCommitted();
        break;
    }
    case GridNotifyCode::SelectionChanged:
        if (onSelectionChanged)
            onSelectionChanged();
        break;
    case GridNotifyCode::QueryCellFont:
        // The application's regular font, as in the views' grids.
        if (CGTApplicationData* application = GetApplicationData()) {
            // Here the same field carries a pointer to the query. A null query gets the font for
            // non-printing use, and without application data the value is left untouched.
            const auto* query = reinterpret_cast<const CQNGridCellQuery*>(message->GetObject());
            message->SetValue(reinterpret_cast<std::intptr_t>(
                application->GetFontSource().GetRegularFont(query && query->printing)));
        }
        break;
    case GridNotifyCode::DragStarting:
        // Rows keep their order.
        message->SetValue(0);
        break;
    default: break;
    }
    return false;
}
