/*
 * Keeps each window of the MDI area in the list of one group and gives each group a tab bar.
 * Windows arrive through viewport child events or activation and are taken up by Adopt; removals,
 * moves and splits go through Prune, which repairs the lists, and then Layout, which places
 * things. With one group the bar sits in a margin above the viewport; with more, LayoutGroups
 * places bars, windows and handles over the viewport. Qt sends events and signals back while this
 * code shows, raises or resizes windows, so m_syncing marks those stretches and the handlers stand
 * still. Group indices hold only until the next Prune, which may erase groups.
 */
#include "platform/WQNMdiTabClient.h"

#include <QChildEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

namespace {

constexpr int kHandleWidth = 5;
constexpr int kMinGroupLength = 60; // pixels a group keeps while a handle is dragged
constexpr const char* kTabClientProperty = "vantrelTabClient";

} // namespace

struct CWQNMdiTabClient::Group {
    std::vector<QPointer<QMdiSubWindow>> windows;
    QPointer<QMdiSubWindow> top; // the one the group shows
    QTabBar* tabs = nullptr;
    // A relative weight, not a fraction: GroupRect divides it by the sum over the groups, so only
    // the ratios count.
    double share = 1.0;
};

// The bar between two groups; dragging it moves the share between them.
class CWQNMdiTabClient::Handle final : public QWidget {
public:
    Handle(CWQNMdiTabClient& client, int index) : QWidget(&client), m_client(client), m_index(index)
    {
        setObjectName(QStringLiteral("TabGroupHandle"));
    }
    void SetOrientation(Qt::Orientation groups)
    {
        setCursor(groups == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
        m_groups = groups;
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Global coordinates, because the handle itself moves under the mouse as the layout
        // follows the drag; positions relative to the handle would shift with it.
        m_last = event->globalPosition().toPoint();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const QPoint now = event->globalPosition().toPoint();
        const int delta = m_groups == Qt::Horizontal ? now.x() - m_last.x() : now.y() - m_last.y();
        m_last = now;
        m_client.DragHandle(m_index, delta);
    }

private:
    CWQNMdiTabClient& m_client;
    // Also the index of the group before the handle. It never needs renumbering, since
    // LayoutGroups adds and removes handles only at the end of the list.
    int m_index;
    Qt::Orientation m_groups = Qt::Horizontal;
    QPoint m_last;
};

CWQNMdiTabClient::CWQNMdiTabClient(QWidget* parent) : QMdiArea(parent)
{
    setProperty(kTabClientProperty, true);
    // The first group exists before any window does: TabHeight, Adopt and Layout use the first or
    // last group without checking for an empty list.
    m_groups.push_back(std::make_unique<Group>());
    m_groups.front()->tabs = MakeTabs();
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // Catches a window that the child events did not bring in. It must come before
        // SyncCurrent, which ignores a window without a group.
        if (window && GroupOf(window) < 0)
            Adopt(window);
        SyncCurrent(window);
    });
}

CWQNMdiTabClient::~CWQNMdiTabClient()
{
    // The windows report their closing while the area goes: nothing is laid out any more.
    m_syncing = true;
    // The members are destroyed before the QMdiArea part of the object, so an activation sent
    // during the base destructor would otherwise reach m_groups after its end.
    disconnect(this, &QMdiArea::subWindowActivated, this, nullptr);
}

bool CWQNMdiTabClient::IsPlacedByGroups(const QMdiSubWindow& window)
{
    // The class declares no Q_OBJECT, so qobject_cast cannot tell it from a plain QMdiArea. The
    // property set in the constructor is what justifies the static_cast.
    const QMdiArea* area = window.mdiArea();
    const auto* client = area && area->property(kTabClientProperty).toBool()
                             ? static_cast<const CWQNMdiTabClient*>(area)
                             : nullptr;
    return client && client->IsGrouped();
}

QTabBar* CWQNMdiTabClient::MakeTabs()
{
    auto* tabs = new QTabBar(this);
    tabs->setObjectName(QStringLiteral("TabGroupTabs"));
    tabs->setDocumentMode(true);
    tabs->setTabsClosable(true);
    tabs->setExpanding(false);
    tabs->setElideMode(Qt::ElideRight);
    tabs->setUsesScrollButtons(true);
    tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    tabs->hide();
    // Finds the group by its tab bar at the moment of the signal. An index captured here would go
    // stale as groups are inserted and erased.
    const auto windowAt = [this, tabs](int index) -> QMdiSubWindow* {
        for (const std::unique_ptr<Group>& group : m_groups)
            if (group->tabs == tabs && index >= 0 && index < int(group->windows.size()))
                return group->windows[size_t(index)];
        return nullptr;
    };
    const auto activate = [this](QMdiSubWindow* window) {
        if (!window)
            return;
        if (window->isMinimized())
            window->showNormal();
        setActiveSubWindow(window);
    };
    connect(tabs, &QTabBar::currentChanged, this, [this, windowAt, activate](int index) {
        // Tab changes made by the code itself come with m_syncing set and must not activate
        // windows.
        if (!m_syncing)
            activate(windowAt(index));
    });
    // Needed beside currentChanged: clicking the tab that is already current in another group
    // changes no index, yet must make that group's window the active one. A click beside the tabs
    // gives index -1, for which windowAt returns null.
    connect(tabs, &QTabBar::tabBarClicked, this, [windowAt, activate](int index) { activate(windowAt(index)); });
    connect(tabs, &QTabBar::tabCloseRequested, this, [windowAt](int index) {
        if (QMdiSubWindow* window = windowAt(index))
            window->close();
    });
    connect(tabs, &QWidget::customContextMenuRequested, this, [this, tabs, windowAt, activate](const QPoint& at) {
        QMdiSubWindow* window = windowAt(tabs->tabAt(at));
        if (!window || !m_tabMenu)
            return;
        // The window is activated before the menu is filled, so that commands which act on the
        // current window act on the one whose tab was clicked.
        activate(window);
        QMenu menu(tabs);
        m_tabMenu(menu);
        if (!menu.isEmpty())
            menu.exec(tabs->mapToGlobal(at));
    });
    return tabs;
}

int CWQNMdiTabClient::TabHeight() const
{
    return m_groups.front()->tabs->sizeHint().height();
}

QList<QMdiSubWindow*> CWQNMdiTabClient::GroupWindows(int group) const
{
    QList<QMdiSubWindow*> windows;
    if (group >= 0 && group < GroupCount())
        for (const QPointer<QMdiSubWindow>& window : m_groups[size_t(group)]->windows)
            if (window)
                windows.append(window);
    return windows;
}

int CWQNMdiTabClient::GroupOf(const QMdiSubWindow* window) const
{
    // A null window gets -1 at once; otherwise it would match an entry whose window has been
    // destroyed, since such a QPointer reads as null.
    for (size_t i = 0; window && i < m_groups.size(); ++i)
        for (const QPointer<QMdiSubWindow>& member : m_groups[i]->windows)
            if (member == window)
                return int(i);
    return -1;
}

QTabBar* CWQNMdiTabClient::GroupTabs(int group) const
{
    return group >= 0 && group < GroupCount() ? m_groups[size_t(group)]->tabs : nullptr;
}

// Shares out the length left after the handles in proportion to the groups' shares. For a width of
// 806 and two equal shares, 801 pixels remain: the first group gets int(400.5 + 0.5) = 401, the
// handle takes 401 to 405, and the last group starts at 406 with the remaining 400. An index
// outside the groups gives an empty rectangle once grouped, but the whole viewport while there is
// one group.
QRect CWQNMdiTabClient::GroupRect(int group) const
{
    const QRect area = viewport()->rect();
    if (!IsGrouped())
        return area;
    const bool sideBySide = m_orientation == Qt::Horizontal;
    const int full = sideBySide ? area.width() : area.height();
    const int length = full - kHandleWidth * (GroupCount() - 1);
    double total = 0;
    for (const std::unique_ptr<Group>& g : m_groups)
        total += g->share;
    int start = 0;
    for (int i = 0; i < GroupCount(); ++i) {
        // The last group takes what rounding left.
        const int size = std::max(0, i + 1 == GroupCount() ? full - start
                                                           : int(length * m_groups[size_t(i)]->share / total + 0.5));
        if (i == group)
            return sideBySide ? QRect(start, 0, size, area.height()) : QRect(0, start, area.width(), size);
        start += size + kHandleWidth;
    }
    return {};
}

CWQNMdiTabClient::Group* CWQNMdiTabClient::CurrentGroupOf(int& index) const
{
    index = GroupOf(currentSubWindow());
    return index < 0 ? nullptr : m_groups[size_t(index)].get();
}

bool CWQNMdiTabClient::CanDo(int command) const
{
    int index = -1;
    const Group* group = CurrentGroupOf(index);
    if (!group)
        return false;
    switch (command) {
    case MoveToPreviousGroup: return index > 0;
    case MoveToNextGroup: return index + 1 < GroupCount();
    case NewHorizontalGroup:
    case NewVerticalGroup: {
        // A new group takes the current window from a group that keeps others, and the groups
        // stay in one row or one column.
        const Qt::Orientation wanted = command == NewVerticalGroup ? Qt::Horizontal : Qt::Vertical;
        // The command is named after the dividing line, the orientation after the axis the groups
        // are lined up on, hence the crossed pair. With groups already side by side, only
        // NewVerticalGroup can still split.
        return GroupWindows(index).size() > 1 && (!IsGrouped() || m_orientation == wanted);
    }
    default: return false;
    }
}

bool CWQNMdiTabClient::Do(int command)
{
    // The check also guards the index arithmetic: MoveCurrent adds the step to the group index
    // without testing the range.
    if (!CanDo(command))
        return false;
    switch (command) {
    case MoveToPreviousGroup: MoveCurrent(-1); break;
    case MoveToNextGroup: MoveCurrent(+1); break;
    case NewHorizontalGroup: Split(Qt::Vertical); break;
    case NewVerticalGroup: Split(Qt::Horizontal); break;
    default: return false;
    }
    return true;
}

void CWQNMdiTabClient::Split(Qt::Orientation orientation)
{
    int index = -1;
    Group* from = CurrentGroupOf(index);
    QMdiSubWindow* window = currentSubWindow();
    if (!from || !window)
        return;
    // Only the first split records how the windows were; later splits find them already placed by
    // the groups and would overwrite the record with that placement.
    if (!IsGrouped()) {
        m_orientation = orientation;
        m_split = true;
        m_wasMaximised = false;
        for (QMdiSubWindow* member : subWindowList()) {
            // The flags and the maximised state are read before showNormal, the geometry after it,
            // because a maximised window reports the maximised rectangle rather than the one to go
            // back to.
            Before before{QRect(), member->isMaximized(), member->windowFlags()};
            m_wasMaximised = m_wasMaximised || member->isMaximized();
            if (member->isMaximized() || member->isMinimized())
                member->showNormal();
            before.normal = member->geometry();
            m_before[member] = before;
        }
    }
    // The new group halves the share of the one it leaves.
    auto group = std::make_unique<Group>();
    group->tabs = MakeTabs();
    // Halving keeps the total unchanged, so the other groups keep their size apart from the room
    // for one more handle. A single group of 1.0 becomes 0.5 and 0.5; splitting the second again
    // gives 0.5, 0.25 and 0.25.
    from->share /= 2;
    group->share = from->share;
    // The new group is empty at this point. MoveWindow puts the window into it before calling
    // Prune, which would otherwise remove it again.
    m_groups.insert(m_groups.begin() + index + 1, std::move(group));
    MoveWindow(window, index, index + 1);
}

void CWQNMdiTabClient::MoveCurrent(int step)
{
    int index = -1;
    if (CurrentGroupOf(index))
        MoveWindow(currentSubWindow(), index, index + step);
}

void CWQNMdiTabClient::MoveWindow(QMdiSubWindow* window, int from, int to)
{
    std::vector<QPointer<QMdiSubWindow>>& source = m_groups[size_t(from)]->windows;
    source.erase(std::remove(source.begin(), source.end(), window), source.end());
    m_groups[size_t(to)]->windows.emplace_back(window);
    // After this call from, to and source may no longer be valid, because a source group left
    // empty is erased. If the moved window was on top of its old group, Prune also chooses that
    // group's last window instead.
    Prune();
    Layout();
    // The moved window stays the current one, now on top of its new group.
    setActiveSubWindow(window);
    // Called directly because a window that is already active sends no activation signal, and the
    // new group's tab and top would then stay as they were.
    SyncCurrent(window);
}

void CWQNMdiTabClient::Adopt(QMdiSubWindow* window)
{
    // The same window can come here from ChildAdded, ChildPolished and activation. The first call
    // takes it; the others end here, so it is listed and connected once.
    if (!window || GroupOf(window) >= 0)
        return;
    // It joins the group of the window that was current before it came.
    const int index = GroupOf(m_lastCurrent);
    Group* group = index >= 0 ? m_groups[size_t(index)].get() : m_groups.back().get();
    group->windows.emplace_back(window);
    connect(window, &QWidget::windowTitleChanged, this, [this, window] {
        // The group is looked up when the title changes, since the window may have moved to
        // another group or left them since it was adopted.
        const int at = GroupOf(window);
        if (at >= 0)
            RebuildTabs(*m_groups[size_t(at)]);
    });
    RebuildTabs(*group);
    // The tabs show before the window is placed, so that it is placed below them.
    if (!IsGrouped())
        Layout();
    ScheduleLayout();
}

// Brings the lists back in line with the windows that still exist: drops entries that are
// destroyed or no longer children of the viewport, picks a new top where the old one left, removes
// empty groups and rebuilds the tabs. It places nothing; callers follow it with Layout or
// ScheduleLayout.
void CWQNMdiTabClient::Prune()
{
    for (const std::unique_ptr<Group>& group : m_groups) {
        std::vector<QPointer<QMdiSubWindow>>& windows = group->windows;
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                                     [this](const QPointer<QMdiSubWindow>& window) {
                                         return !window || window->parentWidget() != viewport();
                                     }),
                      windows.end());
        if (std::find(windows.begin(), windows.end(), group->top) == windows.end())
            group->top = windows.empty() ? nullptr : windows.back().data();
    }
    // An emptied group goes; the first one always stays.
    for (size_t i = m_groups.size(); i-- > 0 && m_groups.size() > 1;) {
        if (!m_groups[i]->windows.empty())
            continue;
        const double share = m_groups[i]->share;
        // A signal of this bar may still be running further up the call stack, so the bar is
        // deleted from the event loop and merely hidden now.
        m_groups[i]->tabs->deleteLater();
        m_groups[i]->tabs->hide();
        m_groups.erase(m_groups.begin() + long(i));
        // The neighbour before it inherits the space, or the new first group if the first one
        // went. Shares of 0.5, 0.25 and 0.25 become 0.75 and 0.25 when the middle group empties.
        m_groups[i > 0 ? i - 1 : 0]->share += share;
    }
    // The keys are plain pointers. An entry left behind could be matched with a later window
    // created at the same address, which would then get the old one's geometry and flags.
    for (auto it = m_before.begin(); it != m_before.end();) {
        const bool gone = std::none_of(m_groups.begin(), m_groups.end(), [&](const std::unique_ptr<Group>& group) {
            return std::find(group->windows.begin(), group->windows.end(), it->first) != group->windows.end();
        });
        it = gone ? m_before.erase(it) : std::next(it);
    }
    for (const std::unique_ptr<Group>& group : m_groups)
        RebuildTabs(*group);
}

void CWQNMdiTabClient::RebuildTabs(Group& group)
{
    const QSignalBlocker blocker(group.tabs);
    // The previous value is restored at the end instead of false, because this also runs inside
    // callers that have set the flag themselves. Blocking the bar's signals keeps removeTab and
    // setCurrentIndex from activating one window after another.
    const bool wasSyncing = std::exchange(m_syncing, true);
    while (group.tabs->count() > 0)
        group.tabs->removeTab(0);
    for (const QPointer<QMdiSubWindow>& window : group.windows) {
        if (!window)
            continue;
        const int at = group.tabs->addTab(window->windowTitle());
        group.tabs->setTabToolTip(at, window->windowTitle());
        if (window == group.top)
            group.tabs->setCurrentIndex(at);
    }
    m_syncing = wasSyncing;
}

void CWQNMdiTabClient::SyncCurrent(QMdiSubWindow* window)
{
    const int index = GroupOf(window);
    // Activations caused by showing and raising windows during a layout are ignored here, so they
    // cannot change which window a group has on top.
    if (index < 0 || m_syncing)
        return;
    Group& group = *m_groups[size_t(index)];
    const auto it = std::find(group.windows.begin(), group.windows.end(), window);
    const QSignalBlocker blocker(group.tabs);
    group.tabs->setCurrentIndex(int(it - group.windows.begin()));
    group.top = window;
    m_lastCurrent = window;
    if (IsGrouped())
        window->raise();
}

void CWQNMdiTabClient::LeaveGroups()
{
    const bool wasSyncing = std::exchange(m_syncing, true);
    for (QMdiSubWindow* window : subWindowList()) {
        const auto before = m_before.find(window);
        // Changing the window flags hides the widget, hence the show below. A window that joined
        // during the split has no record: it gets empty flags and keeps the geometry its group
        // gave it.
        window->setWindowFlags(before != m_before.end() ? before->second.flags : Qt::WindowFlags());
        if (before != m_before.end())
            window->setGeometry(before->second.normal);
        window->show();
    }
    m_before.clear();
    m_split = false;
    for (Handle* handle : m_handles)
        handle->deleteLater();
    m_handles.clear();
    // The last group has collected the shares of those that went; the next split starts from 1.0
    // again.
    m_groups.front()->share = 1.0;
    m_syncing = wasSyncing;
    // The area showed its windows maximised before the split: so it does again.
    if (QMdiSubWindow* current = currentSubWindow(); current && m_wasMaximised)
        current->showMaximized();
}

void CWQNMdiTabClient::ScheduleLayout()
{
    // Requests made before the event loop runs share one layout: three windows closed in a row are
    // laid out once.
    if (std::exchange(m_layoutScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a request raised by Prune or Layout queues another
            // pass instead of being lost.
            m_layoutScheduled = false;
            Prune();
            Layout();
        },
        Qt::QueuedConnection);
}

void CWQNMdiTabClient::Layout()
{
    // One group while m_split is still set means that the split has just ended. LeaveGroups clears
    // the flag, so the windows are restored once and not at each later layout.
    if (!IsGrouped() && m_split)
        LeaveGroups();
    const int tabHeight = TabHeight();
    const QRect contents = contentsRect();
    if (!IsGrouped()) {
        Group& group = *m_groups.front();
        const bool shown = !group.windows.empty();
        // The tab bar is a child of the area, not of the viewport. The margin moves the viewport
        // down by the height of the bar, which then lies in the freed strip.
        setViewportMargins(0, shown ? tabHeight : 0, 0, 0);
        group.tabs->setGeometry(contents.left(), contents.top(), contents.width(), tabHeight);
        group.tabs->setVisible(shown);
        group.tabs->raise();
        return;
    }
    // The margin has to go before LayoutGroups measures the viewport, since in a split the bars
    // take their room inside the group rectangles.
    setViewportMargins(0, 0, 0, 0);
    LayoutGroups();
}

void CWQNMdiTabClient::LayoutGroups()
{
    const int tabHeight = TabHeight();
    // Tab bars and handles are children of the area and need this offset. Sub-windows are children
    // of the viewport, so their geometry below is set without it.
    const QPoint origin = viewport()->geometry().topLeft();
    const bool wasSyncing = std::exchange(m_syncing, true);
    while (m_handles.size() + 1 < m_groups.size())
        m_handles.push_back(new Handle(*this, int(m_handles.size())));
    while (m_handles.size() + 1 > m_groups.size()) {
        m_handles.back()->deleteLater();
        m_handles.pop_back();
    }
    for (int i = 0; i < GroupCount(); ++i) {
        Group& group = *m_groups[size_t(i)];
        const QRect rect = GroupRect(i);
        group.tabs->setGeometry(QRect(origin + rect.topLeft(), QSize(rect.width(), tabHeight)));
        group.tabs->show();
        group.tabs->raise();
        QMdiSubWindow* top = nullptr;
        for (const QPointer<QMdiSubWindow>& window : group.windows) {
            if (!window)
                continue;
            // Tested first because setting the flags hides the window; doing so at each layout
            // would hide and show it on every step of a drag.
            if (!window->windowFlags().testFlag(Qt::FramelessWindowHint))
                window->setWindowFlags(Qt::FramelessWindowHint);
            if (window->isMaximized() || window->isMinimized())
                window->showNormal();
            window->setGeometry(rect.adjusted(0, tabHeight, 0, 0));
            window->show();
            top = window;
        }
        // The group shows the window of its current tab on top.
        if (group.top)
            top = group.top;
        group.top = top;
        if (top)
            top->raise();
        if (i > 0) {
            const QRect before = GroupRect(i - 1);
            Handle* handle = m_handles[size_t(i - 1)];
            handle->SetOrientation(m_orientation);
            // QRect::right() is the last pixel inside, so the handle starts one further on: a
            // group 400 wide from 0 ends at 399, the handle covers 400 to 404 and the next group
            // begins at 405, as GroupRect computed.
            handle->setGeometry(m_orientation == Qt::Horizontal
                                    ? QRect(origin.x() + before.right() + 1, origin.y(), kHandleWidth, rect.height())
                                    : QRect(origin.x(), origin.y() + before.bottom() + 1, rect.width(), kHandleWidth));
            handle->show();
            handle->raise();
        }
    }
    m_syncing = wasSyncing;
}

void CWQNMdiTabClient::DragHandle(int handle, int delta)
{
    if (handle < 0 || handle + 1 >= GroupCount() || delta == 0)
        return;
    const QRect first = GroupRect(handle);
    const QRect second = GroupRect(handle + 1);
    const bool sideBySide = m_orientation == Qt::Horizontal;
    const int a = sideBySide ? first.width() : first.height();
    const int b = sideBySide ? second.width() : second.height();
    delta = std::clamp(delta, kMinGroupLength - a, b - kMinGroupLength);
    if (a + b <= 0 || delta == 0)
        return;
    // Only the two neighbours trade space; their sum stays the same, so the other groups do not
    // move. With 400 pixels each, a pair sum of 1.0 and a delta of 100, the shares become 0.625
    // and 0.375.
    const double pair = m_groups[size_t(handle)]->share + m_groups[size_t(handle) + 1]->share;
    m_groups[size_t(handle)]->share = pair * (a + delta) / (a + b);
    m_groups[size_t(handle) + 1]->share = pair * (b - delta) / (a + b);
    Layout();
}

bool CWQNMdiTabClient::viewportEvent(QEvent* event)
{
    const bool handled = QMdiArea::viewportEvent(event);
    if (m_syncing)
        return handled;
    switch (event->type()) {
    case QEvent::ChildAdded:
    // A sub-window created with the viewport as its parent is not yet a QMdiSubWindow when
    // ChildAdded arrives, so the cast fails. ChildPolished comes once it is constructed.
    case QEvent::ChildPolished:
        if (auto* window = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()))
            Adopt(window);
        break;
    case QEvent::ChildRemoved:
        Prune();
        // The queued pass prunes again and lays out after the removal has finished; placing
        // windows in the middle of it would touch a child list that is still changing.
        ScheduleLayout();
        break;
    case QEvent::Resize:
        if (IsGrouped())
            LayoutGroups();
        break;
    default:
        break;
    }
    return handled;
}

void CWQNMdiTabClient::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    if (!m_syncing)
        Layout();
}
