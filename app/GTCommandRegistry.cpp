/*
 * Keeps one action per command id and looks up its handlers by that id when they are needed, so
 * they may be set before or after Add and replaced later. UpdateAll refreshes the actions' states:
 * when a watched menu opens, before a shortcut is matched, or from the event loop after
 * ScheduleUpdate. Changing lists go a separate way: RebuildLists asks their providers for captions
 * and puts temporary actions into the menu, which never enter m_actions.
 */
#include "app/GTCommandRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>

#include <utility>

namespace {
// Marks the dynamic entries a rebuild removes.
constexpr const char* kListEntry = "vantrelListEntry";
} // namespace

CGTCommandRegistry::CGTCommandRegistry(QObject* parent) : QObject(parent) {}

QAction* CGTCommandRegistry::Add(int id, const QString& text, const QString& statusTip)
{
    // A second Add with the same id returns the first action unchanged and drops the new text and
    // status tip.
    if (QAction* existing = Action(id))
        return existing;
    // For "&Open...\tCtrl+O" the tab is at 8: the first 8 characters become the text, and the part
    // from 9 on, "Ctrl+O", the shortcut.
    const qsizetype tab = text.indexOf(u'\t');
    auto* action = new QAction(tab < 0 ? text : text.left(tab), this);
    action->setData(id);
    action->setStatusTip(statusTip);
    if (tab >= 0) {
        const QKeySequence keys = QKeySequence::fromString(text.mid(tab + 1));
        bool taken = false;
        // Two enabled actions with one shortcut would be ambiguous to Qt and neither would
        // trigger, so the first to claim the keys keeps them.
        for (const auto& entry : m_actions)
            taken = taken || entry.second->shortcut() == keys;
        if (!taken)
            action->setShortcut(keys);
        else
            action->setText(text); // shown, not bound
    }
    connect(action, &QAction::triggered, this, [this, id] {
        if (const auto it = m_handlers.find(id); it != m_handlers.end() && it->second)
            it->second();
    });
    m_actions[id] = action;
    return action;
}

QAction* CGTCommandRegistry::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

std::vector<int> CGTCommandRegistry::Ids() const
{
    std::vector<int> ids;
    ids.reserve(m_actions.size());
    for (const auto& entry : m_actions)
        ids.push_back(entry.first);
    return ids;
}

void CGTCommandRegistry::SetHandler(int id, Handler handler)
{
    m_handlers[id] = std::move(handler);
}

void CGTCommandRegistry::SetUpdateHandler(int id, UpdateHandler handler)
{
    m_updates[id] = std::move(handler);
}

void CGTCommandRegistry::UpdateAll()
{
    for (const auto& [id, action] : m_actions) {
        if (const auto update = m_updates.find(id); update != m_updates.end() && update->second) {
            // An update handler has full charge of its action: if it leaves the enabled state
            // alone, the old one stays.
            update->second(*action);
        } else {
            // Nobody handles the command now: it shows disabled.
            const auto handler = m_handlers.find(id);
            action->setEnabled(handler != m_handlers.end() && handler->second);
        }
    }
}

void CGTCommandRegistry::ScheduleUpdate()
{
    if (std::exchange(m_updateScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so that a request made by an update handler posts another
            // pass instead of being lost.
            m_updateScheduled = false;
            UpdateAll();
        },
        Qt::QueuedConnection);
}

void CGTCommandRegistry::Watch(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        RebuildLists(menu);
        UpdateAll();
    });
}

void CGTCommandRegistry::WatchShortcuts()
{
    // On the application object the filter sees the events of other objects too. Called before the
    // application exists, this does nothing.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool CGTCommandRegistry::eventFilter(QObject* watched, QEvent* event)
{
    // Shortcut matching skips disabled actions, and the override event comes first.
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        UpdateAll();
        break;
    // A click or a key may change a selection of a grid or a chart (Ctrl+click, Shift+arrow):
    // the toolbar's states follow once the batch is handled, not when a menu next opens.
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        ScheduleUpdate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CGTCommandRegistry::SetList(int placeholderId, int firstId, ListProvider provider, ListHandler handler)
{
    m_lists[placeholderId] = List{firstId, std::move(provider), std::move(handler)};
}

bool CGTCommandRegistry::HasEntries(int placeholderId) const
{
    const auto it = m_lists.find(placeholderId);
    return it != m_lists.end() && it->second.provider && !it->second.provider().empty();
}

void CGTCommandRegistry::RebuildLists(QMenu* menu)
{
    // actions() returns a copy, so the menu can be changed inside the loop.
    for (QAction* action : menu->actions()) {
        if (action->property(kListEntry).toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    for (const auto& [placeholderId, list] : m_lists) {
        QAction* placeholder = Action(placeholderId);
        if (!placeholder || !menu->actions().contains(placeholder))
            continue;
        // An earlier opening may have hidden it; with an empty list it stays visible.
        placeholder->setVisible(true);
        const std::vector<QString> captions = list.provider ? list.provider() : std::vector<QString>{};
        if (captions.empty())
            continue;
        placeholder->setVisible(false);
        // Entries go after the placeholder, in the provider's order.
        const QList<QAction*> actions = menu->actions();
        const qsizetype at = actions.indexOf(placeholder);
        // Inserting every entry before this same action keeps their order: with placeholder P
        // followed by X, captions A and B give P, A, B, X. When P is last this is null and the
        // entries are appended.
        QAction* before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
        for (size_t i = 0; i < captions.size(); ++i) {
            auto* entry = new QAction(captions[i], menu);
            entry->setData(list.firstId + static_cast<int>(i));
            entry->setProperty(kListEntry, true);
            // A copy, so entries already in a menu keep working if SetList replaces the list.
            const ListHandler handler = list.handler;
            connect(entry, &QAction::triggered, this, [handler, i] {
                if (handler)
                    handler(static_cast<int>(i));
            });
            menu->insertAction(before, entry);
        }
    }
}
