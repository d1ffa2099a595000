/*
 * Builds the main window around a tabbed document area and keeps its layout between runs. Create
 * makes the parts in a fixed order: the area, status bar, menus, toolbars, panes and finally the
 * saved layout, because the later steps read what the earlier ones made. Menus, toolbars and panes
 * share the QAction objects of the command registry, so a handler or an enabled state set once
 * shows wherever the command appears. Closing saves the layout, then lets a callback for the
 * documents refuse; autosave and dropped files also go out through callbacks.
 */
#include "app/MainFrm.h"

#include "app/GTCommandRegistry.h"
#include "app/GTWindowMenu.h"
#include "app/VantrelProjectApp.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "framework/QNPreferencesArch.h"
#include "platform/QNQtText.h"
#include "platform/WQNCommandBars.h"
#include "platform/WQNLockKeys.h"
#include "platform/WQNMdiTabClient.h"
#include "views/GTViewController.h"

#include <QAction>
#include <QCursor>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// The last two numbers are the smallest size of the pane's content. The pane id also goes into the
// dock's object name, by which Qt finds the dock in a saved layout, so changing an id loses the
// saved place of that pane.
const CMainFrame::Pane CMainFrame::kPanes[6] = {
    {PaneGeneral, ID_VIEW_GENERAL_PANE, "General", GTDlgTaskPane, 200, 350},
    {PaneResource, ID_VIEW_RESOURCE_PANE, "Resource", GTDlgResourcePane, 165, 160},
    {PaneNotes, ID_VIEW_NOTES_PANE, "Notes", GTDlgNotePane, 130, 210},
    {PaneProject, ID_VIEW_PROJECT_PANE, "Project", GTDlgProjectPane, 200, 170},
    {PaneFormat, ID_VIEW_FORMAT_PANE, "Format", GTDlgLineFormat, 200, 170},
    {PaneAssignResources, ID_VIEW_ASSIGN_PANE, "Assign Resources", GTDlgResourceAssignment, 200, 350},
};

// Runs parallel to kToolbarButtons: the name at an index belongs to the buttons at the same index,
// so both must be changed together.
const char* const CMainFrame::kToolbars[6] = {"Default", "Main", "View", "Task", "Workspace", "Filters"};

namespace {

// Buttons of each toolbar by command id; 0 is a separator.
const std::vector<int> kToolbarButtons[6] = {
    {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_FILE_PRINT_PREVIEW,
     ID_FILE_PRINT, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_ZOOM_IN, ID_ZOOM_OUT, 0, ID_REPORTS, 0, ID_VIEW_PROJECTS,
     ID_VIEW_RESOURCE_SHEET, ID_GANTT_VIEW_SELECTOR, ID_VIEW_NETWORK_DIAGRAM, 0, ID_TASK_INSERT, ID_TASK_ADD_SUBTASK,
     ID_TASK_DELETE, 0, ID_TASK_LINK, ID_TASK_UNLINK, 0, ID_TASK_GOTO},
    {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_FILE_PRINT_PREVIEW,
     ID_FILE_PRINT, 0, ID_EDIT_UNDO, ID_EDIT_REDO},
    {ID_ZOOM_IN, ID_ZOOM_OUT, 0, ID_VIEW_PROJECTS, ID_VIEW_RESOURCE_SHEET, ID_GANTT_VIEW_SELECTOR,
     ID_VIEW_NETWORK_DIAGRAM},
    {ID_TASK_INSERT, ID_TASK_ADD_SUBTASK, ID_TASK_DELETE, 0, ID_TASK_MOVE_UP, ID_TASK_MOVE_DOWN, ID_TASK_OUTDENT,
     ID_TASK_INDENT, 0, ID_TASK_INFORMATION, ID_TASK_ASSIGN_RESOURCES, ID_TASK_PREDECESSORS, 0, ID_TASK_LINK,
     ID_TASK_UNLINK, 0, ID_TASK_SHOW_SUBTASKS, ID_TASK_HIDE_SUBTASKS, ID_TASK_SHOW_ALL_SUBTASKS,
     ID_TASK_HIDE_ALL_SUBTASKS, 0, ID_TASK_GOTO},
    {ID_WORKSPACE_WORKING_TIME, ID_WORKSPACE_PROPERTIES, 0, ID_PROJECT_INSERT, ID_PROJECT_DELETE, 0, ID_REPORTS, 0,
     ID_RESOURCE_ADD, ID_RESOURCE_DELETE},
    {ID_FILTER_EDIT, ID_FILTER_SELECTOR, ID_FILTER_RESET},
};

// The tab-group commands go first to the document area.
static_assert(int(ID_MOVE_TO_PREVIOUS_TAB_GROUP) == int(CWQNMdiTabClient::MoveToPreviousGroup) &&
              int(ID_MOVE_TO_NEXT_TAB_GROUP) == int(CWQNMdiTabClient::MoveToNextGroup) &&
              int(ID_NEW_HORIZONTAL_TAB_GROUP) == int(CWQNMdiTabClient::NewHorizontalGroup) &&
              int(ID_NEW_VERTICAL_TAB_GROUP) == int(CWQNMdiTabClient::NewVerticalGroup));
// Since the values are equal, Create hands these ids to CanDo and Do without translating them. The
// order here is also their order in the menus.
constexpr int kTabGroupCommands[] = {ID_MOVE_TO_PREVIOUS_TAB_GROUP, ID_MOVE_TO_NEXT_TAB_GROUP,
                                     ID_NEW_HORIZONTAL_TAB_GROUP, ID_NEW_VERTICAL_TAB_GROUP};

// Preferences-store names of the saved layouts.
constexpr std::u16string_view kNormalLayout = u"NormalLayout";
// The window's geometry is stored apart from the bar and dock state, because ShowInitialWindow
// reads it separately from LoadLayout.
constexpr std::u16string_view kSettings = u"Settings";
constexpr std::u16string_view kWindowPosition = u"Window Position";
constexpr std::u16string_view kLayoutValue = u"State";
// ReadBytes allocates this much for each read: 1 << 20 is 1,048,576 bytes.
constexpr size_t kMaxLayoutBytes = 1u << 20;

// CloseSection is paired only with an OpenSection that succeeded. If the section cannot be opened,
// nothing is written and the caller is not told.
void WriteBytes(std::u16string_view section, std::u16string_view name, const QByteArray& bytes)
{
    CQNPreferencesArch arch(false);
    if (arch.OpenSection(section)) {
        arch.WriteBinary(name, bytes.constData(), static_cast<size_t>(bytes.size()));
        arch.CloseSection();
    }
}

// A section that does not open gives an empty array, which the callers take as nothing saved,
// keeping their built-in arrangement. The returned array copies its bytes out of the local buffer.
QByteArray ReadBytes(std::u16string_view section, std::u16string_view name)
{
    CQNPreferencesArch arch(true);
    if (!arch.OpenSection(section))
        return {};
    std::vector<char> buffer(kMaxLayoutBytes);
    const size_t size = arch.ReadBinary(name, buffer.data(), buffer.size());
    arch.CloseSection();
    return QByteArray(buffer.data(), static_cast<qsizetype>(size));
}

// A button without a picture (no SVG engine to draw the command pictures): the command's
// initials on a tinted tile.
QIcon MakeIcon(const QString& text, int id)
{
    // Takes the first letters of up to two words that start with a letter: "&Save As..." loses its
    // ampersand and dots and gives "SA", while "Cut" gives "C". Skipping empty parts is what makes
    // word[0] valid.
    QString letters;
    for (const QString& word : QString(text).remove(u'&').remove(u'.').split(u' ', Qt::SkipEmptyParts)) {
        if (letters.size() < 2 && word[0].isLetter())
            letters += word[0];
    }
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hue comes from the id, so a command keeps its colour from run to run, and neighbouring
    // ids lie 37 degrees apart: 100 gives 3700 % 360 = 100, and 101 gives 137.
    const QColor tint = QColor::fromHsv((id * 37) % 360, 90, 210);
    painter.setBrush(tint);
    painter.setPen(tint.darker(150));
    // The half-pixel offsets put the one-pixel outline on pixel centres, which keeps its straight
    // edges sharp under antialiasing.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 14), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, letters);
    return QIcon(pixmap);
}

} // namespace

// The split buttons of one selector command: it sits on more than one toolbar, and its
// drop-down opens under the button that was pressed; from a menu or a shortcut under the
// first one that shows.
struct SGTSelectorButtons {
    // Guarded pointers, because a button dies with its toolbar while this record lives on in the
    // command's handler; ShowMenu skips those that have turned null.
    std::vector<QPointer<QToolButton>> buttons;
    // Set by the button's pressed signal and used up by the next ShowMenu.
    QPointer<QToolButton> pressed;

    // Prefers the button just pressed, then the first visible one in order of creation. If none is
    // visible, the first button's menu opens at the mouse pointer.
    void ShowMenu()
    {
        QToolButton* chosen = pressed && pressed->isVisible() ? pressed.data() : nullptr;
        // Cleared before the menu opens, so that a later call from a menu or shortcut does not
        // reuse this button.
        pressed = nullptr;
        for (const QPointer<QToolButton>& button : buttons)
            if (!chosen && button && button->isVisible())
                chosen = button;
        if (chosen)
            chosen->showMenu();
        else if (!buttons.empty() && buttons.front() && buttons.front()->menu())
            buttons.front()->menu()->popup(QCursor::pos());
    }
};

// Only stores the references and prepares the timer. The widgets come with Create, so until then
// the area is null, which GetActiveChildFrame and the destructor allow for.
CMainFrame::CMainFrame(CGTApplicationData& data, CGTCommandRegistry& commands) : m_data(data), m_commands(commands)
{
    setObjectName("MainFrame");
    setAcceptDrops(true);
    // Whole-second accuracy is enough for an interval counted in minutes, and it lets the system
    // group wakeups.
    m_autosaveTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] {
        if (m_autosave)
            m_autosave();
    });
}

// Leaving goes straight to the controller, while activation goes through the main frame's active
// controller, which is the one place that knows the current one. An activation that arrives while
// there is no application or main frame is dropped.
void GTReportFrameActivation(CGTViewController* controller, bool active)
{
    if (!active) {
        if (controller)
            controller->Deactivate();
        return;
    }
    CVantrelProjectApp* app = GetVantrelProjectApp();
    if (CMainFrame* main = app ? app->GetMainFrame() : nullptr)
        main->GetActiveController().Activate(controller);
}

CMainFrame::~CMainFrame()
{
    // Closing the windows below activates others on the way: the commands must not ask this
    // half-destroyed frame for its active document.
    if (m_mdiArea)
        disconnect(m_mdiArea, nullptr, &m_commands, nullptr);
}

// BuildMenus connects to the document area, BuildToolbars walks the finished menu bar for its
// categories, and LoadLayout can place only docks and bars that exist already. Keep the steps in
// this order.
bool CMainFrame::Create(const PaneMaker& makePane)
{
    // An autosave time of 0 means off, so the timer stays idle.
    if (m_data.GetAutosaveTime() != 0)
        StartAutosaveTimer(m_data.GetAutosaveTime());
    m_tabClient = new CWQNMdiTabClient(this);
    m_mdiArea = m_tabClient;
    setCentralWidget(m_mdiArea);
    // Which commands apply depends on the active document, so each change of window refreshes
    // them.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, &m_commands, &CGTCommandRegistry::UpdateAll);
    BuildStatusBar();
    BuildMenus();
    BuildToolbars();
    BuildPanes(makePane);
    for (int id : kTabGroupCommands) {
        m_commands.SetHandler(id, [this, id] { m_tabClient->Do(id); });
        m_commands.SetUpdateHandler(id, [this, id](QAction& action) { action.setEnabled(m_tabClient->CanDo(id)); });
    }
    // The tab menu is filled on demand. Refreshing first makes the enabled states match the
    // present tab groups before the actions are shown.
    m_tabClient->SetTabMenuFiller([this](QMenu& menu) {
        m_commands.UpdateAll();
        AddTabGroupCommands(menu);
    });
    LoadLayout();
    // The pane commands take their check marks from the docks, whose visibility the layout may
    // just have changed.
    m_commands.UpdateAll();
    return true;
}

void CMainFrame::BuildMenus()
{
    // A 0 in the list is a separator, and an id the registry has no action for is left out. It may
    // be called several times for one menu, as for File, where the submenus come between two
    // calls.
    auto addMenu = [this](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == 0)
                menu->addSeparator();
            else if (QAction* action = m_commands.Action(id))
                menu->addAction(action);
        }
        m_commands.Watch(menu);
    };
    // Makes an empty submenu at the parent's present end, so the place of the call among the
    // addMenu calls decides where it stands.
    auto sub = [this](QMenu* parent, const QString& title) {
        QMenu* menu = parent->addMenu(title);
        m_commands.Watch(menu);
        return menu;
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    addMenu(file, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0});
    addMenu(sub(file, QStringLiteral("&Import")), {ID_IMPORT_OUTLINE, ID_IMPORT_XML, ID_IMPORT_XML_TO_WORKSPACE});
    addMenu(sub(file, QStringLiteral("&Export")), {ID_EXPORT_OUTLINE, ID_EXPORT_XML});
    addMenu(file, {0, ID_PAGE_SETUP, ID_FILE_PRINT_SETUP, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT, 0, ID_FILE_MRU_FIRST,
                   ID_FILE_MRU_FIRST + 1, ID_FILE_MRU_FIRST + 2, ID_FILE_MRU_FIRST + 3, 0, ID_APP_EXIT});

    addMenu(menuBar()->addMenu(QStringLiteral("&Edit")),
            {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_SELECT_ALL});

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    addMenu(sub(view, QStringLiteral("&Gantt Chart")), {ID_GANTT_VIEW_LIST});
    addMenu(view, {ID_VIEW_RESOURCE_SHEET, ID_VIEW_PROJECTS, ID_VIEW_NETWORK_DIAGRAM, 0, ID_ZOOM_IN, ID_ZOOM_OUT,
                   ID_TIMESCALE, ID_COLUMN_CUSTOMIZATION, ID_FIT_ALL_COLUMNS, ID_SHOW_CRITICAL_PATH, 0});
    QMenu* panes = sub(view, QStringLiteral("&Dialogs"));
    // The pane commands go in here as shared actions; BuildPanes later makes them checkable and
    // gives them handlers, and the menu follows without being rebuilt.
    for (const Pane& pane : kPanes)
        addMenu(panes, {pane.commandId});
    addMenu(sub(view, QStringLiteral("Filters")), {ID_FILTER_EDIT, ID_FILTER_RESET, 0, ID_FILTER_LIST});
    addMenu(view, {0, ID_CUSTOMIZE});

    addMenu(menuBar()->addMenu(QStringLiteral("&Task")),
            {ID_TASK_INSERT, ID_TASK_ADD_TO_END, ID_TASK_ADD_SUBTASK, ID_TASK_DELETE, 0, ID_TASK_MOVE_UP,
             ID_TASK_MOVE_DOWN, ID_TASK_INDENT, ID_TASK_OUTDENT, 0, ID_TASK_LINK, ID_TASK_UNLINK, 0,
             ID_TASK_SHOW_SUBTASKS, ID_TASK_HIDE_SUBTASKS, ID_TASK_SHOW_ALL_SUBTASKS, ID_TASK_HIDE_ALL_SUBTASKS, 0,
             ID_TASK_MILESTONE, ID_TASK_DEADLINE, ID_TASK_GOTO, 0, ID_TASK_INFORMATION, ID_TASK_NOTES,
             ID_TASK_PREDECESSORS, ID_TASK_ASSIGN_RESOURCES});
    // W is the Window menu's key.
    addMenu(menuBar()->addMenu(QStringLiteral("Wo&rkspace")),
            {ID_WORKSPACE_WORKING_TIME, ID_WORKSPACE_PROPERTIES, 0, ID_PROJECT_INSERT, ID_PROJECT_DELETE,
             ID_INSERT_PROJECT_TO_PROJECT, 0, ID_RESOURCE_ADD, ID_RESOURCE_DELETE, 0, ID_REPORTS});
    addMenu(menuBar()->addMenu(QStringLiteral("T&ools")), {ID_PREFERENCES});

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    // Cascade and Tile are plain actions outside the registry. They carry no command id, so the
    // walk in BuildToolbars passes them over and they are not offered for toolbars.
    QAction* cascade = window->addAction(QStringLiteral("&Cascade"), m_mdiArea, &QMdiArea::cascadeSubWindows);
    QAction* tile = window->addAction(QStringLiteral("&Tile"), m_mdiArea, &QMdiArea::tileSubWindows);
    // Split into tab groups, the area places every window itself.
    connect(window, &QMenu::aboutToShow, this, [this, cascade, tile] {
        cascade->setEnabled(!m_tabClient->IsGrouped());
        tile->setEnabled(!m_tabClient->IsGrouped());
    });
    addMenu(window, {0});
    AddTabGroupCommands(*window);
    AttachWindowList(*window, *m_mdiArea);

    addMenu(menuBar()->addMenu(QStringLiteral("&Help")),
            {ID_HELP_REFERENCE, ID_HELP_MANUAL, 0, ID_HELP_PRODUCT_WEB_SITE, ID_HELP_LATEST_UPDATE, 0, ID_APP_ABOUT});
}

// The lock key watcher reports changes to a handler that rewrites the three labels. A label is
// emptied when its key is off, not hidden, so its place in the bar remains.
void CMainFrame::BuildStatusBar()
{
    m_lockKeys = std::make_unique<CWQNLockKeys>();
    const std::pair<EQNLockKey, const char*> indicators[] = {
        {EQNLockKey::Caps, "CAP"}, {EQNLockKey::Num, "NUM"}, {EQNLockKey::Scroll, "SCRL"}};
    std::vector<std::pair<EQNLockKey, QLabel*>> labels;
    for (const auto& [key, text] : indicators) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(QStringLiteral("Indicator") + QString::fromLatin1(text));
        label->setAlignment(Qt::AlignCenter);
        // Always as wide as its text, so the bar does not jump when a lock changes.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + 8);
        statusBar()->addPermanentWidget(label);
        labels.emplace_back(key, label);
    }
    // The handler holds a plain pointer to the object it is given to. That object is a member and
    // so goes before the labels, which are child widgets deleted in the base class destructor.
    const auto show = [keys = m_lockKeys.get(), labels, indicators] {
        for (size_t i = 0; i < labels.size(); ++i)
            labels[i].second->setText(keys->IsOn(labels[i].first) ? QString::fromLatin1(indicators[i].second)
                                                                  : QString());
    };
    m_lockKeys->SetChangeHandler(show);
    // The handler runs on changes only, so the state at startup has to be shown by hand.
    show();
}

// Serves both the Window menu and the tab menu with the same actions, in the order of
// kTabGroupCommands.
void CMainFrame::AddTabGroupCommands(QMenu& menu)
{
    for (int id : kTabGroupCommands)
        if (QAction* action = m_commands.Action(id))
            menu.addAction(action);
}

// Called for a command placed on a toolbar. For all but the two selector commands it returns null,
// meaning no special widget, but first it gives any action without a picture a drawn one, which
// the shared action then also carries elsewhere.
QWidget* CMainFrame::CreateControl(int id, QToolBar& toolbar)
{
    if (QAction* action = m_commands.Action(id); action && action->icon().isNull())
        action->setIcon(MakeIcon(action->text(), id));
    if (id != ID_GANTT_VIEW_SELECTOR && id != ID_FILTER_SELECTOR)
        return nullptr;
    // A split button whose drop-down lists the projects or the filters.
    const int listId = id == ID_GANTT_VIEW_SELECTOR ? ID_GANTT_VIEW_LIST : ID_FILTER_LIST;
    // A widget has one parent, so each toolbar needs its own button and drop-down; the actions
    // inside them are shared.
    auto* button = new QToolButton(&toolbar);
    button->setDefaultAction(m_commands.Action(id));
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* list = new QMenu(button);
    list->addAction(m_commands.Action(listId));
    m_commands.Watch(list);
    button->setMenu(list);
    // One record per command, shared by its buttons. ID_GANTT_VIEW_SELECTOR is on both "Default"
    // and "View", so both of those buttons end up in the same record.
    std::shared_ptr<SGTSelectorButtons>& selector = m_selectors[id];
    if (!selector)
        selector = std::make_shared<SGTSelectorButtons>();
    selector->buttons.emplace_back(button);
    // QToolButton emits pressed before its action triggers, so the handler already knows which
    // button was used.
    connect(button, &QToolButton::pressed, button, [selector, button] { selector->pressed = button; });
    // Set again for each further button, with the same record each time, so the repetition changes
    // nothing. The captured shared pointer keeps the record alive as long as the handler.
    m_commands.SetHandler(id, [selector] { selector->ShowMenu(); });
    m_commands.SetUpdateHandler(id, [this, listId](QAction& action) {
        action.setEnabled(m_commands.HasEntries(listId));
    });
    return button;
}

// Collects what the bar customisation can offer: the commands sorted by text, the same commands
// grouped by top-level menu, and the default bars. The menus must be complete by now, since the
// groups are read from them.
void CMainFrame::BuildToolbars()
{
    CWQNCommandBars::Source source;
    source.action = [this](int id) { return m_commands.Action(id); };
    // Every command with a text may go on a bar, but the list placeholders stand only in
    // their menus.
    const auto offered = [this](int id) {
        QAction* action = m_commands.Action(id);
        return action && !action->text().isEmpty() && id != ID_GANTT_VIEW_LIST && id != ID_FILTER_LIST;
    };
    for (int id : m_commands.Ids())
        if (offered(id))
            source.commands.push_back(id);
    // The ampersand marks the mnemonic and must not count in sorting: "E&xit" sorts as "Exit".
    // Action cannot be null here, because offered has already let the id through.
    const auto plain = [this](int id) { return m_commands.Action(id)->text().remove(u'&'); };
    std::stable_sort(source.commands.begin(), source.commands.end(),
                     [&](int a, int b) { return plain(a).compare(plain(b), Qt::CaseInsensitive) < 0; });
    for (QAction* entry : menuBar()->actions()) {
        QMenu* menu = entry->menu();
        if (!menu)
            continue;
        source.menus.push_back(menu);
        SQNCommandCategory category{menu->title(), {}};
        // Walks the submenus with a stack in place of recursion. A menu's own commands come first,
        // then its submenus, the last one first: for File its own, then those of Export, then
        // those of Import.
        std::vector<QMenu*> pending{menu};
        while (!pending.empty()) {
            QMenu* next = pending.back();
            pending.pop_back();
            for (QAction* action : next->actions()) {
                if (action->menu())
                    pending.push_back(action->menu());
                const int id = action->data().toInt();
                // An id counts only if the registry maps it back to this very action, which leaves
                // out separators, submenu titles and plain actions. The search keeps a command
                // that occurs twice in a menu from being listed twice.
                if (id > 0 && m_commands.Action(id) == action && offered(id) &&
                    std::find(category.commands.begin(), category.commands.end(), id) == category.commands.end())
                    category.commands.push_back(id);
            }
        }
        source.categories.push_back(std::move(category));
    }
    for (size_t bar = 0; bar < std::size(kToolbars); ++bar) {
        // Only "Default" shows on a first run; the others wait in its row.
        SQNBar description{QString::fromLatin1(kToolbars[bar]), true, bar == 0, {}};
        for (int id : kToolbarButtons[bar])
            description.items.push_back(
                SQNBarItem{id == 0 ? SQNBarItem::Separator : SQNBarItem::Command, id, {}, {}});
        source.defaults.push_back(std::move(description));
    }
    // Has to be set before source is moved into the bars below.
    source.createControl = [this](int id, QToolBar& toolbar) { return CreateControl(id, toolbar); };
    m_bars = std::make_unique<CWQNCommandBars>(*this, std::move(source));
    // The defaults give a first run its bars; LoadLayout afterwards loads the saved ones.
    m_bars->Apply(m_bars->Defaults());
}

// Makes a dock for each row of kPanes, links it with its command and then arranges the docks. The
// arrangement is only the starting point, as LoadLayout may replace it.
void CMainFrame::BuildPanes(const PaneMaker& makePane)
{
    CNBDialogFactory& factory = m_data.GetDialogFactory();
    for (const Pane& pane : kPanes) {
        auto* dock = new QDockWidget(QString::fromLatin1(pane.title), this);
        // saveState and restoreState recognise a dock by its object name, so the name must be
        // unique and the same in every run.
        dock->setObjectName(QStringLiteral("Pane%1").arg(pane.paneId));
        // The maker may be unset or return null; the pane then gets an empty widget, so that the
        // dock, its command and its place in the layout still exist.
        QWidget* content = makePane ? makePane(pane.factoryId, factory.GetController(pane.factoryId)) : nullptr;
        if (!content)
            content = new QWidget(dock);
        content->setMinimumSize(pane.minWidth, pane.minHeight);
        dock->setWidget(content);
        m_panes[pane.paneId] = dock;
        if (QAction* command = m_commands.Action(pane.commandId)) {
            command->setCheckable(true);
            m_commands.SetHandler(pane.commandId, [dock] {
                // Opens a closed pane and selects its tab; never closes one.
                dock->show();
                dock->raise();
            });
            // Triggering a checkable action flips its mark, although the handler only opens the
            // pane. Taking the mark from the dock puts it right and also covers a pane closed by
            // its own button.
            m_commands.SetUpdateHandler(pane.commandId, [dock](QAction& action) {
                action.setEnabled(true);
                action.setChecked(dock->isVisible());
            });
        }
    }
    // The task group (General, Format, Assign Resources) on the right, the resource group
    // (Resource, Notes, Project) below it; the last of each group is its selected tab.
    addDockWidget(Qt::RightDockWidgetArea, m_panes[PaneGeneral]);
    // Split before tabbing: once the first dock is in a tab group, splitDockWidget adds the second
    // as another tab and does not put it below.
    splitDockWidget(m_panes[PaneGeneral], m_panes[PaneResource], Qt::Vertical);
    tabifyDockWidget(m_panes[PaneResource], m_panes[PaneNotes]);
    tabifyDockWidget(m_panes[PaneResource], m_panes[PaneProject]);
    tabifyDockWidget(m_panes[PaneGeneral], m_panes[PaneFormat]);
    tabifyDockWidget(m_panes[PaneGeneral], m_panes[PaneAssignResources]);
    m_panes[PaneAssignResources]->raise();
    m_panes[PaneProject]->raise();
}

// Returns null before Create, without a current window, and for a window that is not an
// IGTChildFrame, so callers must test the result.
IGTChildFrame* CMainFrame::GetActiveChildFrame() const
{
    // The current window, not the active one: it stays current while a dialog or another
    // program has the focus.
    return m_mdiArea ? dynamic_cast<IGTChildFrame*>(m_mdiArea->currentSubWindow()) : nullptr;
}

// Looks at direct children only, so a bar of the same name inside a pane or document is not found.
// Null when there is none.
QToolBar* CMainFrame::GetToolbar(const QString& name) const
{
    return findChild<QToolBar*>(name, Qt::FindDirectChildrenOnly);
}

// An unknown id gives null and, unlike operator[], adds no entry to the map.
QDockWidget* CMainFrame::GetPane(int paneId) const
{
    const auto it = m_panes.find(paneId);
    return it == m_panes.end() ? nullptr : it->second;
}

// Also restarts a running timer with the new interval: 5 minutes become 300000 ms. Zero or less
// only stops it.
void CMainFrame::StartAutosaveTimer(int minutes)
{
    m_autosaveTimer.stop();
    if (minutes > 0)
        m_autosaveTimer.start(minutes * 60000);
}

void CMainFrame::LoadLayout()
{
    // The bars first: the saved layout places them.
    m_bars->Load();
    // With nothing saved, the arrangement from BuildPanes stays. The window's position is not
    // restored here but in ShowInitialWindow.
    const QByteArray layout = ReadBytes(kNormalLayout, kLayoutValue);
    if (!layout.isEmpty())
        restoreState(layout);
}

// Writes three things: the bars themselves, where bars and docks stand, and the window's geometry.
// LoadLayout reads the first two, ShowInitialWindow the third.
void CMainFrame::SaveLayout() const
{
    m_bars->Save();
    WriteBytes(kNormalLayout, kLayoutValue, saveState());
    WriteBytes(kSettings, kWindowPosition, saveGeometry());
}

// Call after Create. Geometry that is missing or that restoreGeometry rejects leads to the same
// result, a maximised window.
void CMainFrame::ShowInitialWindow()
{
    const QByteArray placement = ReadBytes(kSettings, kWindowPosition);
    if (!placement.isEmpty() && restoreGeometry(placement)) {
        show();
        return;
    }
    // Without a window manager to maximise it, the window still fills the screen.
    if (const QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}

void CMainFrame::Customize()
{
    m_bars->Customize(this);
}

// A false result from m_closeDocuments cancels the close and the window stays open. Without a
// callback nothing can refuse it.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The layouts are written before any save prompt, so a cancelled prompt loses nothing.
    SaveLayout();
    if (m_closeDocuments && !m_closeDocuments()) {
        event->ignore();
        return;
    }
    // Stopped only once the close is certain, so autosave keeps running after a cancelled one.
    m_autosaveTimer.stop();
    event->accept();
}

// Qt delivers a drop only if the drag was accepted on entry. Any URL is let in here; dropEvent
// sorts out the ones that are not local files.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Passes the local files to m_drop one at a time, in the order of the drop. Other URLs are
// skipped, and without a callback the drop has no effect.
void CMainFrame::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && m_drop)
            m_drop(url.toLocalFile());
    event->acceptProposedAction();
}
