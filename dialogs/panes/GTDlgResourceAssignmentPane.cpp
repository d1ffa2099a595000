/*
 * Lists resources with their units and turns keys, double clicks and menu commands into
 * assignments on the selected tasks. The list handles input and owns the in-place editor; when an
 * edit is committed, EndEdit hands row and text to the pane's CommitUnits, which parses them,
 * queues a change and has the controller apply it. Applying refills the list, so row numbers and
 * item pointers do not outlive a store, and the resource id kept in each units cell is used to
 * find the row again. When there is nothing to assign to, a message lies over the disabled, empty
 * list.
 */
#include "dialogs/panes/GTDlgResourceAssignmentPane.h"

#include "appdata/GTCommandIds.h"
#include "appdata/GTTexts.h"
#include "appdata/QNPopupMenuController.h"
#include "framework/QNMessageBox.h"
#include "platform/QNQtText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int kUnitsColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kUnitsWidth = 40;
constexpr int kMessageHeight = 100;
constexpr int kAssignMenu = 5; // the context menu kind of the pane
constexpr std::uint32_t kOkBox = 0;

// Shift is let through, so keyboard layouts that type digits with Shift work; keypad digits count
// too, since the keypad modifier is not tested.
bool IsDigitKey(const QKeyEvent& key)
{
    return key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9
           && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The keypad modifier is ignored on purpose of the test: Enter on the keypad carries it and still
// has to count as plain.
bool IsPlainKey(const QKeyEvent& key, int code)
{
    return key.key() == code && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

bool IsEnter(const QKeyEvent& key) { return IsPlainKey(key, Qt::Key_Return) || IsPlainKey(key, Qt::Key_Enter); }

} // namespace

// ---------------------------------------------------------------------------------------
// The list

CMyListCtrl::CMyListCtrl(CGTDlgResourceAssignmentPane& pane) : QTableWidget(&pane), m_pane(pane)
{
    setObjectName(QStringLiteral("c1083"));
    setColumnCount(2);
    auto* units = new QTableWidgetItem(QStringLiteral("Units"));
    units->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setHorizontalHeaderItem(kUnitsColumn, units);
    setHorizontalHeaderItem(kNameColumn, new QTableWidgetItem(QStringLiteral("Resource Name")));
    horizontalHeaderItem(kNameColumn)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    // 40 pixels, or what "100 %" needs in a larger dialog font.
    setColumnWidth(kUnitsColumn, std::max(kUnitsWidth, fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 12));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
}

int CMyListCtrl::SelectedRow() const
{
    // Whole rows are selected, one at a time, so the selected items share a row and the first one
    // is enough.
    const QList<QTableWidgetItem*> items = selectedItems();
    return items.isEmpty() ? -1 : items.front()->row();
}

bool CMyListCtrl::event(QEvent* event)
{
    // These keys belong to the list, not to the shortcuts of the main window's menus.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (IsPlainKey(key, Qt::Key_Delete) || IsEnter(key) || IsDigitKey(key) || IsPlainKey(key, Qt::Key_F2)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which
            // keyPressEvent then handles, instead of triggering a shortcut.
            event->accept();
            return true;
        }
    }
    return QTableWidget::event(event);
}

void CMyListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (IsPlainKey(*event, Qt::Key_Delete)) {
        // The press is only noted here; keyReleaseEvent does the unassigning.
        m_deletePressed = true;
        event->accept();
        return;
    }
    if (IsEnter(*event)) {
        m_pane.AssignSelected();
        event->accept();
        return;
    }
    // A digit may edit the current row even when it is not selected, whereas F2 below needs a
    // selected row.
    const int row = currentRow() >= 0 ? currentRow() : SelectedRow();
    if (IsPlainKey(*event, Qt::Key_F2) && SelectedRow() >= 0) {
        EditUnits(SelectedRow());
        event->accept();
        return;
    }
    if (IsDigitKey(*event) && row >= 0 && isEnabled()) {
        // An event without text gets its digit from the key code: Key_7 - Key_0 is 7, which gives
        // "7".
        const QString digit = event->text().isEmpty() ? QString(QChar(u'0' + (event->key() - Qt::Key_0))) : event->text();
        EditUnits(row, &digit);
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CMyListCtrl::keyReleaseEvent(QKeyEvent* event)
{
    // Releases from auto-repeat are passed on, so holding the key does not unassign repeatedly.
    // The flag also covers Delete pressed in the units editor: that press closes the editor and
    // returns the focus here, and the release that follows must not act a second time.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        const bool pressed = m_deletePressed;
        m_deletePressed = false;
        if (pressed)
            m_pane.UnassignSelected();
        event->accept();
        return;
    }
    QTableWidget::keyReleaseEvent(event);
}

void CMyListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click below the rows adds a worker. On a row that is not current it only moves
    // there; on the current row it edits the units or assigns the resource, depending on the
    // column.
    if (!index.isValid()) {
        m_pane.AddResource(GTResourceWorker);
    } else if (index.row() != currentRow()) {
        setCurrentCell(index.row(), index.column());
    } else if (index.column() == kUnitsColumn) {
        EditUnits(index.row());
    } else {
        m_pane.AssignSelected();
    }
    event->accept();
}

void CMyListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(viewport()->mapFrom(this, event->pos()));
    // The row becomes current before the menu opens, because the pane's commands and
    // IsCommandEnabled go by the selected row.
    if (index.isValid())
        setCurrentCell(index.row(), kNameColumn);
    if (IQNPopupMenuController* menus = GetPopupMenuController())
        menus->ShowPopupMenu(kAssignMenu, this, event->globalPos().x(), event->globalPos().y());
    event->accept();
}

void CMyListCtrl::EditUnits(int row, const QString* initial)
{
    QTableWidgetItem* item = this->item(row, kUnitsColumn);
    if (!item || !isEnabled())
        return;
    EndEdit(true);
    selectRow(row);
    scrollToItem(item);
    m_editRow = row;
    // The editor is a child of the viewport because visualItemRect returns viewport coordinates.
    m_editor = new QLineEdit(viewport());
    m_editor->setObjectName(QStringLiteral("unitsEditor"));
    m_editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editor->setFrame(false);
    m_editor->setText(initial ? *initial : item->text());
    // After a typed digit the cursor goes behind it, so "5" followed by "0" gives "50". Otherwise
    // the old text is selected whole and the first key replaces it.
    if (initial)
        m_editor->setCursorPosition(int(initial->size()));
    else
        m_editor->selectAll();
    m_editor->setGeometry(visualItemRect(item));
    m_editor->installEventFilter(this);
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void CMyListCtrl::EndEdit(bool commit)
{
    if (!m_editor)
        return;
    // The editor goes before the commit: the commit may refill the list or show a message box,
    // whose focus change must not end this edit a second time.
    QLineEdit* editor = m_editor;
    m_editor = nullptr;
    // Text and row are copied out because the members are already reset when CommitUnits runs.
    const QString text = editor->text();
    const int row = m_editRow;
    m_editRow = -1;
    editor->removeEventFilter(this);
    // Asked before hiding, since a hidden widget loses the focus. The list takes the focus back
    // only if the editor still had it; after a click elsewhere it stays where the user put it.
    const bool hadFocus = editor->hasFocus();
    editor->hide();
    // EndEdit is also called from the event filter while the editor's own event is being
    // delivered, so the editor may only be deleted later.
    editor->deleteLater();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    if (commit)
        m_pane.CommitUnits(row, text);
}

bool CMyListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor)
        return QTableWidget::eventFilter(watched, event);
    switch (event->type()) {
    // While editing, every key is claimed for the editor, so typing cannot trigger a menu
    // shortcut.
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.key() == Qt::Key_Escape) {
            EndEdit(false);
            return true;
        }
        if (IsEnter(key)) {
            EndEdit(true);
            return true;
        }
        if (IsPlainKey(key, Qt::Key_Delete)) {
            // Delete empties the whole entry instead of removing one character; the empty text
            // then goes the normal way through CommitUnits.
            m_editor->clear();
            EndEdit(true);
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        // A context menu of the editor keeps the edit going.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            EndEdit(true);
        // The event goes on to the editor, which still exists because its deletion is deferred, so
        // it can finish its own focus handling.
        break;
    default: break;
    }
    return QTableWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// The pane

CGTDlgResourceAssignmentPane::CGTDlgResourceAssignmentPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("resourceAssignmentPane"));
    m_list = new CMyListCtrl(*this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("c1492"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Until the first fill the pane looks as it does with no task selected: message shown, list
    // disabled.
    ShowMessage(GTText::MsgBoxResAssPaneNoTaskSelectedMsg.Text());
    Layout();
}

CGTDlgResourceAssignmentPane::~CGTDlgResourceAssignmentPane() = default;

CGTResourceAssignmentDlgController* CGTDlgResourceAssignmentPane::Controller() const
{
    return dynamic_cast<CGTResourceAssignmentDlgController*>(GetController());
}

bool CGTDlgResourceAssignmentPane::SaveData()
{
    const CGTResourceAssignmentDlgController* controller = Controller();
    return controller && controller->GetData();
}

void CGTDlgResourceAssignmentPane::ShowMessage(const std::u16string& text)
{
    m_message->setText(FromU16(text));
    m_list->setEnabled(false);
    m_message->show();
    m_message->raise();
    Layout();
}

void CGTDlgResourceAssignmentPane::EnableControls(bool on)
{
    m_list->setEnabled(on);
    // Enabling touches neither the rows nor the message; FillControls chooses between them.
    if (on)
        return;
    m_list->EndEdit(false);
    m_list->setRowCount(0);
    ShowMessage(GTText::MsgBoxResAssPaneNoTaskSelectedMsg.Text());
}

void CGTDlgResourceAssignmentPane::FillControls(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTResourceAssignmentDlgData*>(base);
    if (!data || !m_list)
        return;
    // An edit still open is dropped, as its row number refers to rows about to be removed. In a
    // refill caused by CommitUnits from EndEdit, the editor is already gone and this does nothing.
    m_list->EndEdit(false);
    m_list->setRowCount(0);
    // The first matching reason wins: a selected phase is reported before a wrong view, and that
    // before an empty selection. Each leaves the list empty, and ShowMessage disables it.
    if (data->phaseSelected) {
        ShowMessage(GTText::MsgBoxResAssPanePhaseSelecedMsg.Text());
        return;
    }
    if (data->notGantt) {
        ShowMessage(GTText::MsgBoxResAssPaneInvalidViewMsg.Text());
        return;
    }
    if (data->emptySelection) {
        ShowMessage(GTText::MsgBoxResAssPaneNoTaskSelectedMsg.Text());
        return;
    }
    m_message->hide();
    m_list->setEnabled(true);
    m_list->setRowCount(int(data->rows.size()));
    for (int i = 0; i < int(data->rows.size()); ++i) {
        const CGTResourceAssignmentRow& row = *data->rows[size_t(i)];
        auto* units = new QTableWidgetItem(FromU16(CGTResourceAssignmentDlgController::UnitsText(row)));
        units->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The id is stored in the units cell only; committing, assigning and reselecting read it
        // from there, so the name cell cannot replace it.
        units->setData(Qt::UserRole, row.resourceId);
        // Without the editable flag Qt opens no editor of its own; editing goes through EditUnits.
        units->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* name = new QTableWidgetItem(FromU16(row.name));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_list->setItem(i, kUnitsColumn, units);
        m_list->setItem(i, kNameColumn, name);
    }
}

bool CGTDlgResourceAssignmentPane::HasKeyboardFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    // The units editor sits inside the list's viewport, so it counts as focus in the list.
    return focus && m_list && (focus == m_list || m_list->isAncestorOf(focus));
}

void CGTDlgResourceAssignmentPane::CommitPendingEdit()
{
    if (m_list)
        m_list->EndEdit(true);
}

void CGTDlgResourceAssignmentPane::CommitUnits(int row, const QString& text)
{
    CGTResourceAssignmentDlgController* controller = Controller();
    CGTResourceAssignmentDlgData* data = controller ? controller->GetData() : nullptr;
    QTableWidgetItem* item = m_list->item(row, kUnitsColumn);
    // An unchanged text stores nothing. This also makes unassigning a resource whose cell is
    // already empty a no-op.
    if (!data || !item || text == item->text())
        return;
    double units = 0.0;
    // A refused entry leaves the cell as it was, because the editor never wrote into the item.
    if (CGTResourceAssignmentDlgController::ParseUnits(text.toStdU16String(), units)
        != CGTResourceAssignmentDlgController::EUnitsEntry::Valid) {
        ShowMessageBox(GTText::MsgBoxResAssPaneErrorMsg.Text(), GTText::ApplicationName.Text(), kOkBox);
        return;
    }
    // Copied before Apply, since the refill deletes this item and may put the resource in another
    // row.
    const std::int32_t resourceId = item->data(Qt::UserRole).toInt();
    data->changes.push_back({resourceId, units});
    controller->Apply();
    // The list was filled again: the edited resource stays the selected row.
    for (int i = 0; i < m_list->rowCount(); ++i) {
        QTableWidgetItem* refilled = m_list->item(i, kUnitsColumn);
        if (refilled && refilled->data(Qt::UserRole).toInt() == resourceId) {
            m_list->setCurrentCell(i, kNameColumn);
            m_list->scrollToItem(refilled);
            break;
        }
    }
}

void CGTDlgResourceAssignmentPane::AssignSelected()
{
    const int row = m_list->SelectedRow();
    CGTResourceAssignmentDlgController* controller = Controller();
    if (row < 0 || !controller || !m_list->isEnabled())
        return;
    // Taken before the controller is called, for the same reason as in CommitUnits: afterwards the
    // row is found by id, not by number.
    const std::int32_t resourceId = m_list->item(row, kUnitsColumn)->data(Qt::UserRole).toInt();
    controller->AssignResource(resourceId);
    for (int i = 0; i < m_list->rowCount(); ++i)
        if (m_list->item(i, kUnitsColumn)->data(Qt::UserRole).toInt() == resourceId)
            m_list->setCurrentCell(i, kNameColumn);
}

void CGTDlgResourceAssignmentPane::UnassignSelected()
{
    const int row = m_list->SelectedRow();
    // Unassigning is the commit of an empty text, so it shares the parsing, storing and
    // reselecting of an edit.
    if (row >= 0 && m_list->isEnabled())
        CommitUnits(row, QString());
}

void CGTDlgResourceAssignmentPane::AddResource(EGTResourceType type)
{
    if (CGTResourceAssignmentDlgController* controller = Controller())
        controller->AddResource(type);
}

bool CGTDlgResourceAssignmentPane::IsCommandEnabled(int id) const
{
    const CGTResourceAssignmentDlgController* controller = Controller();
    if (!controller || !controller->GetKernel())
        return false;
    const int row = m_list->SelectedRow();
    // Stays null with no selected row or a disabled list, which turns off both assigning and
    // unassigning. Of the two, an empty cell offers only assigning and a filled one only
    // unassigning.
    const QTableWidgetItem* units = row >= 0 && m_list->isEnabled() ? m_list->item(row, kUnitsColumn) : nullptr;
    switch (id) {
    case ID_RESASSIGN_ADD_WORKER:
    case ID_RESASSIGN_ADD_MATERIAL: return true;
    case ID_RESASSIGN_ASSIGN: return units && units->text().isEmpty();
    case ID_RESASSIGN_UNASSIGN: return units && !units->text().isEmpty();
    default: return false;
    }
}

// IsCommandEnabled is not asked here; the methods called check for themselves whether there is a
// row and a controller.
void CGTDlgResourceAssignmentPane::OnCommand(int id)
{
    switch (id) {
    case ID_RESASSIGN_ADD_WORKER: AddResource(GTResourceWorker); break;
    case ID_RESASSIGN_ADD_MATERIAL: AddResource(GTResourceMaterial); break;
    case ID_RESASSIGN_ASSIGN: AssignSelected(); break;
    case ID_RESASSIGN_UNASSIGN: UnassignSelected(); break;
    default: break;
    }
}

void CGTDlgResourceAssignmentPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CGTDlgResourceAssignmentPane::Layout()
{
    if (!m_list)
        return;
    m_list->setGeometry(rect());
    // The name column takes what the units column and both frame edges leave: at a width of 300,
    // with 40 for units and a frame of 1, that is 300 - 40 - 2 = 258.
    m_list->setColumnWidth(kNameColumn, std::max(0, width() - m_list->columnWidth(kUnitsColumn) - 2 * m_list->frameWidth()));
    m_message->setGeometry(5, height() / 2, std::max(0, width() - 10), kMessageHeight);
}
