#include "app/MainFrm.h"

#include "app/GTCommandRegistry.h"
#include "app/GTWindowMenu.h"
#include "app/VantrelProjectApp.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTCommandIds.h"
#include "framework/QNPreferencesArch.h"
#include "platform/QNQtText.h"
#include "platform/WQNDialogRunner.h"
#include "views/GTViewController.h"

#include <QAction>
#include <QCursor>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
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
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

const CMainFrame::Pane CMainFrame::kPanes[6] = {
    {PaneGeneral, ID_VIEW_GENERAL_PANE, "General", GTDlgTaskPane, 200, 350},
    {PaneResource, ID_VIEW_RESOURCE_PANE, "Resource", GTDlgResourcePane, 165, 160},
    {PaneNotes, ID_VIEW_NOTES_PANE, "Notes", GTDlgNotePane, 130, 210},
    {PaneProject, ID_VIEW_PROJECT_PANE, "Project", GTDlgProjectPane, 200, 170},
    {PaneFormat, ID_VIEW_FORMAT_PANE, "Format", GTDlgLineFormat, 200, 170},
    {PaneAssignResources, ID_VIEW_ASSIGN_PANE, "Assign Resources", GTDlgResourceAssignment, 200, 350},
};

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

// Preferences-store names of the saved layouts.
constexpr std::u16string_view kCommandBars = u"CommandBars";
constexpr std::u16string_view kNormalLayout = u"NormalLayout";
constexpr std::u16string_view kSettings = u"Settings";
constexpr std::u16string_view kWindowPosition = u"Window Position";
constexpr std::u16string_view kLayoutValue = u"State";
constexpr size_t kMaxLayoutBytes = 1u << 20;

void WriteBytes(std::u16string_view section, std::u16string_view name, const QByteArray& bytes)
{
    CQNPreferencesArch arch(false);
    if (arch.OpenSection(section)) {
        arch.WriteBinary(name, bytes.constData(), static_cast<size_t>(bytes.size()));
        arch.CloseSection();
    }
}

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
    QString letters;
    for (const QString& word : QString(text).remove(u'&').remove(u'.').split(u' ', Qt::SkipEmptyParts)) {
        if (letters.size() < 2 && word[0].isLetter())
            letters += word[0];
    }
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = QColor::fromHsv((id * 37) % 360, 90, 210);
    painter.setBrush(tint);
    painter.setPen(tint.darker(150));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 14), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, letters);
    return QIcon(pixmap);
}

// The split buttons of one selector command: it sits on more than one toolbar, and its
// drop-down opens under the button that was pressed; from a menu or a shortcut under the
// first one that shows.
struct SelectorButtons {
    std::vector<QPointer<QToolButton>> buttons;
    QPointer<QToolButton> pressed;

    void ShowMenu()
    {
        QToolButton* chosen = pressed && pressed->isVisible() ? pressed.data() : nullptr;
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

} // namespace

CMainFrame::CMainFrame(CGTApplicationData& data, CGTCommandRegistry& commands) : m_data(data), m_commands(commands)
{
    setObjectName("MainFrame");
    setAcceptDrops(true);
    m_autosaveTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] {
        if (m_autosave)
            m_autosave();
    });
}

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

bool CMainFrame::Create(const PaneMaker& makePane)
{
    if (m_data.GetAutosaveTime() != 0)
        StartAutosaveTimer(m_data.GetAutosaveTime());
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, &m_commands, &CGTCommandRegistry::UpdateAll);

    for (const char* indicator : {"CAP", "NUM", "SCRL"})
        statusBar()->addPermanentWidget(new QLabel(indicator, statusBar()));
    BuildMenus();
    BuildToolbars();
    BuildPanes(makePane);
    LoadLayout();
    m_commands.UpdateAll();
    return true;
}

void CMainFrame::BuildMenus()
{
    auto addMenu = [this](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == 0)
                menu->addSeparator();
            else if (QAction* action = m_commands.Action(id))
                menu->addAction(action);
        }
        m_commands.Watch(menu);
    };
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
    window->addAction(QStringLiteral("&Cascade"), m_mdiArea, &QMdiArea::cascadeSubWindows);
    window->addAction(QStringLiteral("&Tile"), m_mdiArea, &QMdiArea::tileSubWindows);
    m_commands.Watch(window);
    AttachWindowList(*window, *m_mdiArea);

    addMenu(menuBar()->addMenu(QStringLiteral("&Help")),
            {ID_HELP_REFERENCE, ID_HELP_MANUAL, 0, ID_HELP_PRODUCT_WEB_SITE, ID_HELP_LATEST_UPDATE, 0, ID_APP_ABOUT});
}

void CMainFrame::BuildToolbars()
{
    std::map<int, std::shared_ptr<SelectorButtons>> selectors;
    for (size_t bar = 0; bar < std::size(kToolbars); ++bar) {
        QToolBar* toolbar = addToolBar(QString::fromLatin1(kToolbars[bar]));
        toolbar->setObjectName(QString::fromLatin1(kToolbars[bar]));
        toolbar->setIconSize(QSize(16, 16));
        for (int id : kToolbarButtons[bar]) {
            QAction* action = id != 0 ? m_commands.Action(id) : nullptr;
            if (id == 0) {
                toolbar->addSeparator();
            } else if (!action) {
                continue;
            } else if (id == ID_GANTT_VIEW_SELECTOR || id == ID_FILTER_SELECTOR) {
                // A split button whose drop-down lists the projects or the filters.
                auto* button = new QToolButton(toolbar);
                button->setDefaultAction(action);
                button->setPopupMode(QToolButton::MenuButtonPopup);
                auto* list = new QMenu(button);
                list->addAction(m_commands.Action(id == ID_GANTT_VIEW_SELECTOR ? ID_GANTT_VIEW_LIST : ID_FILTER_LIST));
                m_commands.Watch(list);
                button->setMenu(list);
                toolbar->addWidget(button);
                const int listId = id == ID_GANTT_VIEW_SELECTOR ? ID_GANTT_VIEW_LIST : ID_FILTER_LIST;
                std::shared_ptr<SelectorButtons>& selector = selectors[id];
                if (!selector)
                    selector = std::make_shared<SelectorButtons>();
                selector->buttons.emplace_back(button);
                connect(button, &QToolButton::pressed, button, [selector, button] { selector->pressed = button; });
                m_commands.SetHandler(id, [selector] { selector->ShowMenu(); });
                m_commands.SetUpdateHandler(id, [this, listId](QAction& selector) {
                    selector.setEnabled(m_commands.HasEntries(listId));
                });
            } else {
                toolbar->addAction(action);
            }
            if (action && action->icon().isNull())
                action->setIcon(MakeIcon(action->text(), id));
        }
        // Only "Default" shows on a first run; the others wait in its row.
        toolbar->setVisible(bar == 0);
    }
}

void CMainFrame::BuildPanes(const PaneMaker& makePane)
{
    CNBDialogFactory& factory = m_data.GetDialogFactory();
    for (const Pane& pane : kPanes) {
        auto* dock = new QDockWidget(QString::fromLatin1(pane.title), this);
        dock->setObjectName(QStringLiteral("Pane%1").arg(pane.paneId));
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
            m_commands.SetUpdateHandler(pane.commandId, [dock](QAction& action) {
                action.setEnabled(true);
                action.setChecked(dock->isVisible());
            });
        }
    }
    // The task group (General, Format, Assign Resources) on the right, the resource group
    // (Resource, Notes, Project) below it; the last of each group is its selected tab.
    addDockWidget(Qt::RightDockWidgetArea, m_panes[PaneGeneral]);
    splitDockWidget(m_panes[PaneGeneral], m_panes[PaneResource], Qt::Vertical);
    tabifyDockWidget(m_panes[PaneResource], m_panes[PaneNotes]);
    tabifyDockWidget(m_panes[PaneResource], m_panes[PaneProject]);
    tabifyDockWidget(m_panes[PaneGeneral], m_panes[PaneFormat]);
    tabifyDockWidget(m_panes[PaneGeneral], m_panes[PaneAssignResources]);
    m_panes[PaneAssignResources]->raise();
    m_panes[PaneProject]->raise();
}

IGTChildFrame* CMainFrame::GetActiveChildFrame() const
{
    // The current window, not the active one: it stays current while a dialog or another
    // program has the focus.
    return m_mdiArea ? dynamic_cast<IGTChildFrame*>(m_mdiArea->currentSubWindow()) : nullptr;
}

QToolBar* CMainFrame::GetToolbar(const QString& name) const
{
    return findChild<QToolBar*>(name, Qt::FindDirectChildrenOnly);
}

QDockWidget* CMainFrame::GetPane(int paneId) const
{
    const auto it = m_panes.find(paneId);
    return it == m_panes.end() ? nullptr : it->second;
}

void CMainFrame::StartAutosaveTimer(int minutes)
{
    m_autosaveTimer.stop();
    if (minutes > 0)
        m_autosaveTimer.start(minutes * 60000);
}

void CMainFrame::LoadLayout()
{
    {
        CQNPreferencesArch arch(true);
        if (arch.OpenSection(kCommandBars)) {
            for (const char* name : kToolbars) {
                std::int32_t visible = 0;
                if (QToolBar* toolbar = GetToolbar(name); toolbar && arch.ReadInt(ToU16(QString::fromLatin1(name)), visible))
                    toolbar->setVisible(visible != 0);
            }
            arch.CloseSection();
        }
    }
    const QByteArray layout = ReadBytes(kNormalLayout, kLayoutValue);
    if (!layout.isEmpty())
        restoreState(layout);
}

void CMainFrame::SaveLayout() const
{
    {
        CQNPreferencesArch arch(false);
        if (arch.OpenSection(kCommandBars)) {
            for (const char* name : kToolbars)
                if (QToolBar* toolbar = GetToolbar(name))
                    arch.WriteInt(ToU16(QString::fromLatin1(name)), toolbar->isVisibleTo(this) ? 1 : 0);
            arch.CloseSection();
        }
    }
    WriteBytes(kNormalLayout, kLayoutValue, saveState());
    WriteBytes(kSettings, kWindowPosition, saveGeometry());
}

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
    QDialog dialog(this);
    dialog.setObjectName("CustomizeDialog");
    dialog.setWindowTitle(QStringLiteral("Customize"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Toolbars:"), &dialog));
    std::vector<std::pair<QToolBar*, QCheckBox*>> choices;
    for (const char* name : kToolbars) {
        QToolBar* toolbar = GetToolbar(name);
        auto* box = new QCheckBox(QString::fromLatin1(name), &dialog);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(toolbar && toolbar->isVisibleTo(this));
        layout->addWidget(box);
        choices.emplace_back(toolbar, box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    for (const auto& [toolbar, box] : choices)
        if (toolbar)
            toolbar->setVisible(box->isChecked());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The layouts are written before any save prompt, so a cancelled prompt loses nothing.
    SaveLayout();
    if (m_closeDocuments && !m_closeDocuments()) {
        event->ignore();
        return;
    }
    m_autosaveTimer.stop();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && m_drop)
            m_drop(url.toLocalFile());
    event->acceptProposedAction();
}
