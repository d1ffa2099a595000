/*
 * Runs the modal filter dialog: a tree of filters in three groups on the left, the selected
 * filter's name, requirement and conditions on the right. Edits go to the working copy held by the
 * grid object, and m_items maps each tree item to the key of its filter there. Commit writes that
 * copy to the controller's data, has it saved and reloaded, and rebuilds the tree, which replaces
 * its items. The view and its grid last longer than the window, so DoModal builds the widgets for
 * each run and unhooks them before they are destroyed.
 */
#include "dialogs/view/GTDlgFilter.h"

#include "appdata/GTTexts.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridNotificationMessage.h"
#include "dialogs/common/GTDialogWindow.h"
#include "appdata/GTFilterDlgController.h"
#include "platform/QNQtText.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNView.h"
#include "platform/WQNWndWin.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <memory>

namespace {

// Cancel, Escape and the close button all go through the view's Cancel.
class CFilterWindow : public CGTDialogWindow {
public:
    CFilterWindow(QWidget* parent, CGTDlgFilter& view) : CGTDialogWindow(parent), m_view(view) {}
    // OnCancel closes the window through done(), which does not call reject() again.
    void reject() override { m_view.OnCancel(); }

private:
    CGTDlgFilter& m_view;
};

// While the dialog is shown: keys meant for the grid's window reach the grid (and its cell
// editor) and never the dialog, so Enter in a cell does not press OK. Escape is the one key
// that goes on to the dialog once the grid has had it: it ends the cell edit and cancels.
class CGridKeyRouter : public QObject {
public:
    CGridKeyRouter(CGTDlgFilter& view, QWidget& host) : m_view(view), m_host(&host) {}

protected:
    // Installed on the application, so it sees keys before the widgets do. A key for the grid is
    // sent again from here with m_routing set; that inner pass lets grid widgets have it and stops
    // it when Qt offers an unhandled key to a parent outside. The outer call then returns true, so
    // the key is not delivered a second time. Other events, and keys outside the grid, pass
    // untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool inGrid = widget && m_host && (widget == m_host || m_host->isAncestorOf(widget));
        if (m_routing)
            return !inGrid; // a key the grid left unhandled climbs no further
        if (!inGrid || type == QEvent::ShortcutOverride)
            return false;
        // Only the press counts, so that pressing and releasing Escape cancels once.
        const bool escape = type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        m_routing = true;
        QApplication::sendEvent(watched, event);
        m_routing = false;
        if (escape)
            m_view.OnCancel();
        return true;
    }

private:
    CGTDlgFilter& m_view;
    // Turns null if the host is destroyed first, and then no widget counts as inside the grid.
    QPointer<QWidget> m_host;
    bool m_routing = false;
};

QFrame* Line(QWidget* parent, QFrame::Shape shape)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

CGTDlgFilter::CGTDlgFilter() = default;

// The view registered itself as a listener in AttachGrid and must leave the list before it is
// gone.
CGTDlgFilter::~CGTDlgFilter()
{
    if (CQNGridControl* grid = m_grid.GetGridControl())
        grid->RemoveListener(this);
}

// Null when no controller is set or when it is of another type, so callers test the result.
CGTFilterDlgController* CGTDlgFilter::Controller() const
{
    return dynamic_cast<CGTFilterDlgController*>(GetController());
}

CGTFilterDlgData* CGTDlgFilter::Data() const
{
    CGTFilterDlgController* controller = Controller();
    return controller ? controller->GetData() : nullptr;
}

bool CGTDlgFilter::SaveData()
{
    m_grid.SaveToData(Data());
    return true;
}

// Builds the window, runs it and returns its result code. The window lives only as long as this
// call, so whatever points into it is released before the return.
int CGTDlgFilter::DoModal()
{
    const auto window = std::make_unique<CFilterWindow>(CGTDialogWindow::ParentForNewDialog(), *this);
    m_window = window.get();
    BuildWindow(*window);

    CQNGridControl* grid = m_grid.GetGridControl();
    // Made after BuildWindow, which creates m_host, and installed only while the dialog runs.
    CGridKeyRouter router(*this, *m_host);
    qApp->installEventFilter(&router);
    const int code = RunDialog(*window);
    qApp->removeEventFilter(&router);

    // A cell editor may still be open when the dialog closes; its edit is dropped while the host
    // still exists.
    if (grid && grid->IsInplaceEditOpen())
        grid->CancelInplaceEdit();
    // The host's view goes away with the window but the grid does not, so the link between them is
    // cut here.
    if (grid)
        m_host->GetView()->RemoveListener(&grid->GetFrameworkView());
    // The tree items belong to the window and are about to be deleted, so no pointers to them are
    // kept.
    m_items.clear();
    m_groupItems = {};
    // From here on OnNotify ignores the grid, whose buttons no longer exist.
    m_window = nullptr;
    return code;
}

// The order matters: BuildFilterList creates the Save button that BuildFilterEditor places, and
// AttachGrid needs the host and the finished controls.
void CGTDlgFilter::BuildWindow(CGTDialogWindow& window)
{
    window.setWindowTitle(QStringLiteral("Filters"));
    window.setSizeGripEnabled(true);
    auto* top = new QVBoxLayout(&window);
    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);
    body->addLayout(BuildFilterList(window), 0);
    body->addWidget(Line(&window, QFrame::VLine));
    body->addLayout(BuildFilterEditor(window), 1);
    top->addWidget(Line(&window, QFrame::HLine));
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    top->addLayout(BuildButtonRow(window, ok, cancel));

    // Push buttons in a Qt dialog are auto-default, so Enter would press whichever has the focus.
    // Switching that off once all buttons exist leaves Enter to OK.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        button->setAutoDefault(false);
    ok->setDefault(true);
    ConnectControls(window, ok, cancel);
    window.resize(690, 470);
    AttachGrid();
}

QLayout* CGTDlgFilter::BuildFilterList(CGTDialogWindow& window)
{
    auto* left = new QVBoxLayout;
    auto* filterButtons = new QHBoxLayout;
    m_addFilter = new QPushButton(QStringLiteral("Add Filter"), &window);
    m_addCopy = new QPushButton(QStringLiteral("Add Copy"), &window);
    m_deleteFilter = new QPushButton(QStringLiteral("Delete Filter"), &window);
    // Only created here; it is laid out above the filter's fields by BuildFilterEditor.
    m_save = new QPushButton(QStringLiteral("Save"), &window);
    for (QPushButton* button : {m_addFilter.data(), m_addCopy.data(), m_deleteFilter.data()})
        filterButtons->addWidget(button);
    left->addLayout(filterButtons);
    left->addWidget(Line(&window, QFrame::HLine));
    m_tree = new QTreeWidget(&window);
    m_tree->setObjectName(QStringLiteral("filters"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setMinimumSize(250, 330);
    left->addWidget(m_tree, 1);
    return left;
}

QLayout* CGTDlgFilter::BuildFilterEditor(CGTDialogWindow& window)
{
    auto* right = new QVBoxLayout;
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(m_save);
    saveRow->addStretch(1);
    right->addLayout(saveRow);
    right->addWidget(Line(&window, QFrame::HLine));
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Filter Name:"), &window), 0, 0, Qt::AlignRight);
    m_name = new QLineEdit(&window);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setMaxLength(255);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Requirements connected with:"), &window), 1, 0, Qt::AlignRight);
    m_requirement = new QComboBox(&window);
    m_requirement->setObjectName(QStringLiteral("requirement"));
    // The meaning rides in each item's data, never in its place in the list, which a
    // translated and sorted list could turn round.
    m_requirement->addItem(QStringLiteral("AND"), 0);
    m_requirement->addItem(QStringLiteral("OR"), 1);
    fields->addWidget(m_requirement, 1, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);
    right->addLayout(fields);
    m_host = new CWQNWndWin(&window);
    m_host->setObjectName(QStringLiteral("conditions"));
    m_host->setMinimumSize(357, 231);
    right->addWidget(m_host, 1);
    auto* conditionButtons = new QHBoxLayout;
    conditionButtons->addStretch(1);
    m_add = new QPushButton(QStringLiteral("Add"), &window);
    m_delete = new QPushButton(QStringLiteral("Delete"), &window);
    m_clear = new QPushButton(QStringLiteral("Clear"), &window);
    for (QPushButton* button : {m_add.data(), m_delete.data(), m_clear.data()})
        conditionButtons->addWidget(button);
    right->addLayout(conditionButtons);
    return right;
}

// OK and Cancel go back through the references because they are not kept as members and
// ConnectControls still needs them.
QLayout* CGTDlgFilter::BuildButtonRow(CGTDialogWindow& window, QPushButton*& ok, QPushButton*& cancel)
{
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_apply = new QPushButton(QStringLiteral("Apply"), &window);
    ok = new QPushButton(QStringLiteral("OK"), &window);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    for (QPushButton* button : {m_apply.data(), ok, cancel})
        bottom->addWidget(button);
    return bottom;
}

// The window is the context of every connection, so they end with it and the next run connects its
// new controls afresh.
void CGTDlgFilter::ConnectControls(CGTDialogWindow& window, QPushButton* ok, QPushButton* cancel)
{
    QObject::connect(m_addFilter, &QPushButton::clicked, &window, [this] { OnAddFilter(); });
    QObject::connect(m_addCopy, &QPushButton::clicked, &window, [this] { OnAddCopy(); });
    QObject::connect(m_deleteFilter, &QPushButton::clicked, &window, [this] { OnDeleteFilter(); });
    QObject::connect(m_save, &QPushButton::clicked, &window, [this] { OnSave(); });
    QObject::connect(m_add, &QPushButton::clicked, &window, [this] { OnAddCondition(); });
    QObject::connect(m_delete, &QPushButton::clicked, &window, [this] { OnDeleteConditions(); });
    QObject::connect(m_clear, &QPushButton::clicked, &window, [this] { OnClearConditions(); });
    QObject::connect(m_apply, &QPushButton::clicked, &window, [this] { OnApply(); });
    QObject::connect(ok, &QPushButton::clicked, &window, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, &window, [this] { OnCancel(); });
    // This signal also fires when code sets the text, which OnNameChanged has to tell apart from
    // typing.
    QObject::connect(m_name, &QLineEdit::textChanged, &window, [this] { OnNameChanged(); });
    QObject::connect(m_requirement, &QComboBox::currentIndexChanged, &window, [this] { OnRequirementChanged(); });
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, &window,
                     [this](QTreeWidgetItem* item) { OnSelectionChanged(item); });
}

// Joins the lasting grid to the new window's host, then loads the filters.
void CGTDlgFilter::AttachGrid()
{
    m_grid.Build();
    CQNGridControl* grid = m_grid.GetGridControl();
    // Removing first keeps a single registration when the dialog is run again on the same view.
    grid->RemoveListener(this);
    grid->AddListener(this);
    // Gives the viewport its size before the grid's view starts listening to the host.
    m_host->ensurePolished();
    m_host->viewport()->setGeometry(m_host->contentsRect());
    m_host->GetView()->AddListener(&grid->GetFrameworkView());

    m_save->setEnabled(false);
    {
        // The starting value is not an edit, so OnRequirementChanged is not told of it.
        const QSignalBlocker quiet(m_requirement);
        m_requirement->setCurrentIndex(0);
    }
    EnableFilterControls(false);
    m_grid.Reset();
    UpdateFromController();
}

// Covers the controls that make sense only with a filter selected. Add Filter is left out because
// it works on a group too, and Save and the conditions' Delete because they follow pending edits
// and selected rows.
void CGTDlgFilter::EnableFilterControls(bool on)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_name, m_requirement, m_addCopy, m_deleteFilter, m_add,
                                                             m_clear, m_apply})
        if (control)
            control->setEnabled(on);
}

// Loads the working copy before the tree, which is built from it. Returns false only when there is
// no data.
bool CGTDlgFilter::UpdateFromController()
{
    CGTFilterDlgData* data = Data();
    if (!data)
        return false;
    if (m_tree) {
        m_grid.LoadFromData(data);
        RebuildTree();
        if (m_delete)
            m_delete->setEnabled(false);
    }
    return true;
}

// Recreates the tree from the working copy and ends with the tasks group selected. m_rebuilding
// keeps OnSelectionChanged out while the items and their map do not yet match.
void CGTDlgFilter::RebuildTree()
{
    m_rebuilding = true;
    m_tree->clear();
    m_items.clear();
    m_groupItems = {};
    const CGTFilterWorkingCopy& copy = m_grid.GetWorkingCopy();
    for (std::int32_t type : {GTViewTasks, GTViewResources, GTViewProjects}) {
        const SGTFilterGroup* group = copy.GetGroup(type);
        auto* groupItem = new QTreeWidgetItem(m_tree, QStringList(group ? FromU16(group->caption) : QString()));
        m_groupItems[static_cast<std::size_t>(type)] = groupItem;
        // The -1 marks a group; the items below it carry the key of their filter instead.
        m_items[groupItem] = {type, -1};
        std::optional<GTFilterKey> key = m_grid.FirstKey(type);
        for (bool more = key.has_value(); more; more = m_grid.NextKey(*key)) {
            auto* item = new QTreeWidgetItem(groupItem, QStringList(FromU16(m_grid.GetName(*key))));
            m_items[item] = *key;
        }
        groupItem->setExpanded(true);
    }
    m_rebuilding = false;
    m_tree->setCurrentItem(m_groupItems[GTViewTasks]);
    // Selecting the item that is already current tells nobody.
    OnSelectionChanged(m_groupItems[GTViewTasks]);
}

// False for null and for an item that is not in the map, so callers test for null separately.
bool CGTDlgFilter::IsGroupItem(QTreeWidgetItem* item) const
{
    const auto it = m_items.find(item);
    return it != m_items.end() && it->second.second == -1;
}

// Answers for group items only; null or a filter's item gives -1.
std::int32_t CGTDlgFilter::GroupType(QTreeWidgetItem* item) const
{
    for (std::size_t type = 0; type < m_groupItems.size(); ++type)
        if (item && m_groupItems[type] == item)
            return static_cast<std::int32_t>(type);
    return -1;
}

// Notes the selected filter by group and place, because Commit destroys the items themselves. The
// third filter of a group is remembered as that group's type and child 2; a selected group has no
// parent and gives -1.
void CGTDlgFilter::RememberPosition()
{
    QTreeWidgetItem* item = m_tree ? m_tree->currentItem() : nullptr;
    m_rememberedGroup = item ? GroupType(item->parent()) : -1;
    m_rememberedChild = item && item->parent() ? item->parent()->indexOfChild(item) : 0;
}

// Null when a group or nothing was selected, or when the place no longer exists. The callers then
// keep the selection RebuildTree made.
QTreeWidgetItem* CGTDlgFilter::FindPosition() const
{
    if (m_rememberedGroup < 0 || m_rememberedGroup > 2)
        return nullptr;
    QTreeWidgetItem* group = m_groupItems[static_cast<std::size_t>(m_rememberedGroup)];
    return group ? group->child(m_rememberedChild) : nullptr;
}

// Writes the working copy to the data, saves it, reloads and shows the result. The reload comes
// after the save, or it would bring back the filters as they were before the edits. Every tree
// item held before the call is invalid afterwards.
void CGTDlgFilter::Commit()
{
    CGTFilterDlgController* controller = Controller();
    SaveData();
    if (controller)
        controller->SaveFilters();
    m_tree->clear();
    m_items.clear();
    if (controller)
        controller->ReloadFilters();
    UpdateFromController();
    m_save->setEnabled(false);
}

// Commit leaves the tasks group selected, so the earlier place is looked up again among the new
// items.
void CGTDlgFilter::OnSave()
{
    RememberPosition();
    Commit();
    if (QTreeWidgetItem* item = FindPosition())
        m_tree->setCurrentItem(item);
}

void CGTDlgFilter::OnApply()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (!selected || IsGroupItem(selected))
        return;
    RememberPosition();
    // Must come before Commit, which saves the working copy and then loads a new one.
    m_grid.MarkApply();
    Commit();
    if (CGTFilterDlgController* controller = Controller())
        controller->Apply();
    if (QTreeWidgetItem* item = FindPosition())
        m_tree->setCurrentItem(item);
}

// With a filter selected it is applied as well as saved; with a group or nothing selected the
// edits are only saved.
void CGTDlgFilter::OnOK()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (selected && !IsGroupItem(selected))
        OnApply();
    else
        Commit();
    if (m_window)
        m_window->done(GTIdOk);
}

// Drops the working copy and with it the edits since the last commit. What Save or Apply has
// already written is not taken back.
void CGTDlgFilter::OnCancel()
{
    m_grid.ClearWorkingCopy();
    if (m_window)
        m_window->done(GTIdCancel);
}

// Adds to the selected group, or to the group of the selected filter.
void CGTDlgFilter::OnAddFilter()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (!selected)
        return;
    QTreeWidgetItem* parent = IsGroupItem(selected) ? selected : selected->parent();
    const std::int32_t type = GroupType(parent);
    if (type < 0)
        return;
    const GTFilterKey key = m_grid.AddFilter(type);
    auto* item = new QTreeWidgetItem(parent, QStringList(FromU16(m_grid.GetCurrentName())));
    // Entered in the map before the item becomes current, because OnSelectionChanged runs within
    // that call and ignores items it cannot find.
    m_items[item] = key;
    selected->setExpanded(true);
    m_tree->setCurrentItem(item);
    m_save->setEnabled(true);
}

// Copies the selected filter into its own group. A group cannot be copied, and nothing changes
// when the grid returns no key.
void CGTDlgFilter::OnAddCopy()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    const auto it = m_items.find(selected);
    if (!selected || it == m_items.end() || IsGroupItem(selected) || !selected->parent())
        return;
    const std::optional<GTFilterKey> key = m_grid.AddCopy(it->second);
    if (!key)
        return;
    auto* item = new QTreeWidgetItem(selected->parent(), QStringList(FromU16(m_grid.GetCurrentName())));
    m_items[item] = *key;
    m_tree->setCurrentItem(item);
    m_save->setEnabled(true);
}

void CGTDlgFilter::OnDeleteFilter()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (!selected || IsGroupItem(selected))
        return;
    m_grid.DeleteCurrentFilter();
    // Must precede the delete: that can trigger OnSelectionChanged, which reads the text of every
    // filter item in the map and would touch the deleted one.
    m_items.erase(selected);
    delete selected; // the tree makes a neighbour current, which shows it
    m_save->setEnabled(true);
}

// Moves the editor to the newly selected item. Filters left without a name get the default one
// first, including the item just selected, so the name field below shows the final text.
void CGTDlgFilter::OnSelectionChanged(QTreeWidgetItem* item)
{
    if (m_rebuilding || !item)
        return;
    const std::u16string unnamed = GTText::DlgFilterDefaultFilterName.Text();
    for (const auto& [treeItem, key] : m_items)
        if (key.second != -1 && treeItem->text(0).isEmpty()) {
            treeItem->setText(0, FromU16(unnamed));
            m_grid.SetName(key, unnamed);
        }
    const auto it = m_items.find(item);
    if (it == m_items.end())
        return;
    if (it->second.second == -1) {
        // The shown filter keeps the conditions edited in the grid: they are folded back
        // before it stops being current.
        m_grid.Reset();
        m_grid.ClearCurrent();
        EnableFilterControls(false);
        // Not among the controls of EnableFilterControls, so it is switched off separately.
        m_delete->setEnabled(false);
        return;
    }
    m_grid.SelectFilter(it->second);
    // This may call OnNameChanged, which finds the field equal to the item's text and returns, so
    // showing a filter does not count as renaming it.
    m_name->setText(item->text(0));
    EnableFilterControls(true);
    m_addFilter->setEnabled(true);
    // Corrects the call above, which enabled Clear even for a filter without conditions.
    m_clear->setEnabled(m_grid.HasRows());
    // Stays off until OnNotify reports selected rows.
    m_delete->setEnabled(false);
    // Showing the filter's requirement is no change of it.
    const QSignalBlocker quiet(m_requirement);
    m_requirement->setCurrentIndex(m_requirement->findData(m_grid.GetRequirement() != 0 ? 1 : 0));
}

// Carries typing over to the tree item and the working copy at once. An empty name is accepted
// here and replaced by the default when the selection moves.
void CGTDlgFilter::OnNameChanged()
{
    QTreeWidgetItem* selected = m_tree ? m_tree->currentItem() : nullptr;
    if (!selected || IsGroupItem(selected) || !m_items.contains(selected))
        return;
    if (m_name->text() == selected->text(0))
        return;
    selected->setText(0, m_name->text());
    m_grid.SetCurrentName(m_name->text().toStdU16String());
    m_save->setEnabled(true);
}

// Reads the item's data, not its index, and passes on just 0 or 1.
void CGTDlgFilter::OnRequirementChanged()
{
    QTreeWidgetItem* selected = m_tree ? m_tree->currentItem() : nullptr;
    if (!selected || IsGroupItem(selected))
        return;
    m_grid.SetRequirement(m_requirement->currentData().toInt() != 0 ? 1 : 0);
    m_save->setEnabled(true);
}

void CGTDlgFilter::OnAddCondition()
{
    m_grid.AddCondition();
    m_save->setEnabled(true);
    m_clear->setEnabled(true);
}

// Leaves the Delete and Clear buttons alone; OnNotify sets them when the grid reports a changed
// selection.
void CGTDlgFilter::OnDeleteConditions()
{
    m_grid.DeleteSelectedConditions();
    m_save->setEnabled(true);
}

// No conditions remain, so there is nothing left to delete or clear.
void CGTDlgFilter::OnClearConditions()
{
    m_grid.ClearConditions();
    m_save->setEnabled(true);
    m_delete->setEnabled(false);
    m_clear->setEnabled(false);
}

// Keeps Delete and Clear in step with the grid's selection while the window is up. Without
// selected rows, Clear still depends on whether there are rows at all. The result is false on
// every path.
bool CGTDlgFilter::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    auto* m = dynamic_cast<CQNGridNotificationMessage*>(notification);
    if (!m || m->GetNotifyCode() != GridNotifyCode::SelectionChanged || !m_window)
        return false;
    if (m_grid.HasSelectedRows()) {
        m_delete->setEnabled(true);
        m_clear->setEnabled(true);
    } else {
        m_delete->setEnabled(false);
        m_clear->setEnabled(m_grid.HasRows());
    }
    return false;
}
