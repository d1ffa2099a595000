#pragma once
// The document area of the main window: an MDI area whose windows show as tabs, and which the
// four tab-group commands split into groups side by side or one above the other.
//
// With one group it is the ordinary MDI area (windows move, cascade, tile and maximise) with a
// strip of tabs over it, one per window. New Horizontal / New Vertical Tab Group moves the
// current window into a new group after its own, below it or beside it; from then on every
// window fills its group under the group's tabs, the windows of a group stacked with the
// current one on top, and the groups share the area by handles the user drags. Move to
// Previous / Next Tab Group moves the current window into the neighbouring group. A group that
// loses its last window goes; with one group left the area is the plain MDI area again and its
// windows go back where they were before the split (the current one maximised if one was).
//
// Every window stays a sub-window of this one area, so its window list, activation, closing and
// the Window menu serve all groups alike; a new window joins the current window's group.

#include <QMdiArea>
#include <QPointer>
#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QMenu;
class QMdiSubWindow;
class QTabBar;

class CWQNMdiTabClient : public QMdiArea {
public:
    // The tab-group commands, by the numbers the command bars give them.
    enum ECommand : int {
        MoveToPreviousGroup = 9420,
        MoveToNextGroup = 9421,
        NewHorizontalGroup = 9422, // a new group below the current one
        NewVerticalGroup = 9423,   // a new group beside the current one
    };

    explicit CWQNMdiTabClient(QWidget* parent = nullptr);
    ~CWQNMdiTabClient() override;

    // Whether the command can act on the current window now.
    bool CanDo(int command) const;
    // Carries the command out on the current window; false when it cannot act.
    bool Do(int command);

    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    bool IsGrouped() const { return m_groups.size() > 1; }
    // Qt::Horizontal: the groups stand side by side; Qt::Vertical: one above the other.
    Qt::Orientation GroupOrientation() const { return m_orientation; }
    // The windows of a group in the order of its tabs; the group of a window, -1 for none.
    QList<QMdiSubWindow*> GroupWindows(int group) const;
    int GroupOf(const QMdiSubWindow* window) const;
    QTabBar* GroupTabs(int group) const;
    // The rectangle a group takes in the viewport, its tabs included.
    QRect GroupRect(int group) const;
    // Fills the context menu of a tab; its window is made the current one first.
    void SetTabMenuFiller(std::function<void(QMenu& menu)> filler) { m_tabMenu = std::move(filler); }
    // Whether the window lies in a split area, which places it: it keeps no placement of its own.
    static bool IsPlacedByGroups(const QMdiSubWindow& window);

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Group;
    class Handle;
    struct Before {
        QRect normal;
        bool maximised = false;
        Qt::WindowFlags flags;
    };

    Group* CurrentGroupOf(int& index) const;
    void Adopt(QMdiSubWindow* window);
    void Prune();
    void Split(Qt::Orientation orientation);
    void MoveCurrent(int step);
    void MoveWindow(QMdiSubWindow* window, int from, int to);
    void LeaveGroups();
    void ScheduleLayout();
    void Layout();
    void LayoutGroups();
    void RebuildTabs(Group& group);
    void SyncCurrent(QMdiSubWindow* window);
    QTabBar* MakeTabs();
    int TabHeight() const;
    void DragHandle(int handle, int delta);

    std::vector<std::unique_ptr<Group>> m_groups; // never empty
    std::vector<Handle*> m_handles;
    Qt::Orientation m_orientation = Qt::Horizontal;
    std::map<const QMdiSubWindow*, Before> m_before; // how the windows were before the split
    std::function<void(QMenu&)> m_tabMenu;
    bool m_split = false;        // the windows are laid out in groups
    bool m_wasMaximised = false; // the area showed its windows maximised before the split
    QPointer<QMdiSubWindow> m_lastCurrent;
    bool m_layoutScheduled = false;
    bool m_syncing = false;
};
