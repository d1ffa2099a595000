#pragma once
// The main window: the menu bar, six toolbars, the status bar, the six docked panes with their
// dialog controllers, the MDI area the workspace windows live in, and the auto-save timer.
//
// Create builds everything in a fixed order and restores the saved toolbar state
// ("CommandBars") and pane layout ("NormalLayout") of the preferences store. Closing writes
// both and the window placement first, then asks the documents to close; a cancelled save
// prompt keeps the window open.

#include "appdata/GTViewKind.h"
#include "views/GTActiveController.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class CGTApplicationData;
class CGTCommandRegistry;
class CGTViewController;
class CNBDialogController;
class CVantrelProjectDoc;
class CVantrelProjectView;
class CWQNCommandBars;
struct SGTSelectorButtons;
class CWQNLockKeys;
class CWQNMdiTabClient;
class QAction;
class QDockWidget;
class QByteArray;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QRect;
class QToolBar;

// What the main frame and the workspace commands ask of a window in the MDI area; the child
// frames of the four views implement it.
class IGTChildFrame {
public:
    virtual ~IGTChildFrame() = default;
    virtual CVantrelProjectDoc* GetDocument() const = 0;
    virtual EGTViewKind GetViewKind() const = 0;
    // The view's controller; null when the frame shows none.
    virtual CGTViewController* GetViewController() const = 0;
    // Print (ID_FILE_PRINT) and Print Preview (ID_FILE_PRINT_PREVIEW) of the window's view.
    virtual void OnPrintCommand(int commandId) = 0;
    // The pane whose view prints the window's pages; null when the window prints nothing.
    virtual CVantrelProjectView* GetPrintView() const { return nullptr; }
    // The window's own commands, reached from menus, toolbars, context menus and shortcuts
    // while the window is the current one: false when the id is not one of them.
    virtual bool OnFrameCommand(int /*commandId*/) { return false; }
    // Sets the command's enabled and checked state; false when the id is not one of them
    // (the command then shows disabled).
    virtual bool UpdateFrameCommand(int /*commandId*/, QAction& /*action*/) { return false; }
    // The window's title again from its document's title and its view.
    virtual void UpdateTitle() {}
};

// A child frame's window became active or stopped being it: its controller (may be null)
// becomes the main frame's active controller, or leaves it. Without a main frame nothing
// becomes active.
void GTReportFrameActivation(CGTViewController* controller, bool active);

class CMainFrame : public QMainWindow {
public:
    // The window shown inside a pane for its controller; null leaves the pane empty.
    using PaneMaker = std::function<QWidget*(int factoryId, CNBDialogController* controller)>;
    // The controller of a dialog id; null for none.
    using ControllerMaker = std::function<std::unique_ptr<CNBDialogController>(int id)>;
    // Closes every document; false when a save prompt was cancelled.
    using CloseDocuments = std::function<bool()>;

    // The docked panes. A pane's number names it in the saved layout ("Pane1102"), so the
    // numbers never change.
    enum EPane : int {
        PaneResource = 101,
        PaneGeneral = 1102,
        PaneNotes = 1104,
        PaneProject = 1116,
        PaneFormat = 1393,
        PaneAssignResources = 1422,
    };

    struct Pane {
        int paneId;
        int commandId;
        const char* title;
        int factoryId;
        int minWidth;
        int minHeight;
    };
    static const Pane kPanes[6];
    static const char* const kToolbars[6];

    CMainFrame(CGTApplicationData& data, CGTCommandRegistry& commands);
    ~CMainFrame() override;

    // False when a part could not be made.
    // The panes show the dialog factory's pane controllers, registered before.
    bool Create(const PaneMaker& makePane);
    // Restores the saved placement, or shows maximised.
    void ShowInitialWindow();
    void SetCloseDocuments(CloseDocuments close) { m_closeDocuments = std::move(close); }
    void SetAutosaveHandler(std::function<void()> handler) { m_autosave = std::move(handler); }
    void SetDropHandler(std::function<void(const QString& path)> handler) { m_drop = std::move(handler); }

    // Restarts the auto-save timer with a period of minutes; 0 stops it.
    void StartAutosaveTimer(int minutes);
    bool IsAutosaveRunning() const { return m_autosaveTimer.isActive(); }

    QMdiArea* GetMdiArea() const { return m_mdiArea; }
    // The controller of the active workspace window; the child frames report to it.
    CGTActiveController& GetActiveController() { return m_activeController; }
    // The current window of the MDI area when it is a workspace window, else null.
    IGTChildFrame* GetActiveChildFrame() const;
    QToolBar* GetToolbar(const QString& name) const;
    QDockWidget* GetPane(int paneId) const;
    // Runs the customise sheet over the toolbars (Customize...).
    void Customize();
    // Writes the toolbar state, the pane layout and the window placement.
    void SaveLayout() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildStatusBar();
    void BuildMenus();
    void AddTabGroupCommands(QMenu& menu);
    void BuildToolbars();
    // The program's own control for a command on a bar; null for a plain button.
    QWidget* CreateControl(int id, QToolBar& toolbar);
    void BuildPanes(const PaneMaker& makePane);
    void LoadLayout();

    CGTApplicationData& m_data;
    CGTCommandRegistry& m_commands;
    QMdiArea* m_mdiArea = nullptr;
    CWQNMdiTabClient* m_tabClient = nullptr; // the same area, with its tab groups
    std::unique_ptr<CWQNLockKeys> m_lockKeys;
    std::unique_ptr<CWQNCommandBars> m_bars;
    // The split buttons of each selector command, over every rebuild of the bars.
    std::map<int, std::shared_ptr<SGTSelectorButtons>> m_selectors;
    std::map<int, QDockWidget*> m_panes;
    QTimer m_autosaveTimer;
    CloseDocuments m_closeDocuments;
    std::function<void()> m_autosave;
    std::function<void(const QString&)> m_drop;
    CGTActiveController m_activeController;
};
