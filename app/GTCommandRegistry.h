#pragma once
// One QAction per command id, shared by the menu bar, the toolbars and the context menus, so a
// command's text, shortcut, enabled and checked state live in one place.
//
// Handlers run when an action triggers; update handlers set its enabled and checked state and
// run in an update pass (UpdateAll): when a menu is about to show, after each batch of model
// events, and when a frame is activated. A command without an update handler is enabled while
// it has a handler.
//
// Two commands list entries that change: the Gantt views of the active workspace's projects
// (40000-40999, in place of ID_GANTT_VIEW_LIST) and the filters of the active view (41000-41999,
// in place of ID_FILTER_LIST). Their menus are rebuilt from a list provider each time they open.

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;

class CGTCommandRegistry : public QObject {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(QAction& action)>;
    // A dynamic list: the captions of its entries; entry i runs with command id first + i.
    using ListProvider = std::function<std::vector<QString>()>;
    using ListHandler = std::function<void(int index)>;

    explicit CGTCommandRegistry(QObject* parent = nullptr);

    // Makes the command's action. The text may carry its shortcut after a tab
    // ("&Open...\tCtrl+O"); a shortcut already taken by an earlier command is shown in the
    // text but left to the frame that owns the focus (Ins and Del serve several views).
    QAction* Add(int id, const QString& text, const QString& statusTip = {});
    // Null for an id never added.
    QAction* Action(int id) const;
    // Every id added, in ascending order (the dynamic list entries are not among them).
    std::vector<int> Ids() const;
    void SetHandler(int id, Handler handler);
    void SetUpdateHandler(int id, UpdateHandler handler);
    // The update pass over every action.
    void UpdateAll();
    // One update pass once the events waiting now are handled: many requests, one pass. For
    // a batch of model events, which may end while its undo step is still being filed.
    void ScheduleUpdate();
    // Lets the menu run the update pass when it opens.
    void Watch(QMenu* menu);
    // Runs the update pass before each key is matched against the shortcuts, so a shortcut
    // finds its command as a menu opened at that moment would show it (a selection changed
    // since the last pass enables or disables commands), and schedules one after each mouse
    // button or key released, so toolbar buttons follow a selection change.
    void WatchShortcuts();

    // The list shown in place of the placeholder command; first is the range's first id.
    void SetList(int placeholderId, int firstId, ListProvider provider, ListHandler handler);
    // Whether the list of a placeholder has entries now.
    bool HasEntries(int placeholderId) const;
    // Rebuilds a menu's dynamic entries after its placeholders (called on aboutToShow).
    void RebuildLists(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct List {
        int firstId = 0;
        ListProvider provider;
        ListHandler handler;
    };

    std::map<int, QAction*> m_actions;
    std::map<int, Handler> m_handlers;
    std::map<int, UpdateHandler> m_updates;
    std::map<int, List> m_lists; // by placeholder id
    bool m_updateScheduled = false;
};
