/*
 * Builds context menus from tables of command ids and opens them at the cursor. ShowPopupMenu gets
 * its menu from GetMenu, which fills it with the registry's actions on first use and keeps it by
 * kind. The kind is the index into both tables.
 */
#include "app/WGTPopupMenuController.h"

#include "app/GTCommandRegistry.h"
#include "appdata/GTCommandIds.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <vector>

namespace {

// Commands of each kind, in menu order; 0 is a separator.
const std::vector<int> kKinds[6] = {
    {ID_TASK_INSERT, ID_TASK_ADD_SUBTASK, ID_TASK_ADD_TO_END, ID_TASK_DELETE, 0, ID_TASK_MOVE_UP, ID_TASK_MOVE_DOWN,
     ID_TASK_INDENT, ID_TASK_OUTDENT, 0, ID_TASK_SHOW_SUBTASKS, ID_TASK_HIDE_SUBTASKS, ID_TASK_SHOW_ALL_SUBTASKS,
     ID_TASK_HIDE_ALL_SUBTASKS, 0, ID_TASK_GOTO, ID_TASK_MILESTONE, ID_TASK_DEADLINE, 0, ID_TASK_LINK, ID_TASK_UNLINK,
     0, ID_TASK_INFORMATION, ID_TASK_NOTES, ID_TASK_PREDECESSORS, ID_TASK_ASSIGN_RESOURCES},
    {ID_PROJECT_INSERT, ID_PROJECT_DELETE, 0, ID_PROJECT_SHOW},
    {ID_RESOURCE_ADD, ID_RESOURCE_DELETE},
    {ID_COLUMN_CUSTOMIZATION},
    {ID_ZOOM_IN, ID_ZOOM_OUT, 0, ID_TIMESCALE},
    {ID_RESASSIGN_ADD_WORKER, ID_RESASSIGN_ADD_MATERIAL, 0, ID_RESASSIGN_ASSIGN, ID_RESASSIGN_UNASSIGN, 0,
     ID_RESASSIGN_OPEN_SHEET},
};
// Runs parallel to kKinds: a new kind needs an entry at the same index in both.
const char* const kNames[6] = {"Popup Menu For Tasks (Grid)", "Project Popup Menu", "Resource Grid Popup",
                               "Column Customization (Popup menu)", "Timescale popup menu",
                               "Ressouce Assign Popup menu"};

} // namespace

CWGTPopupMenuController::CWGTPopupMenuController(CGTCommandRegistry& commands) : m_commands(commands) {}

// The menus have no parent, so they are deleted here. A QPointer whose menu has already gone is
// null, and deleting null does nothing.
CWGTPopupMenuController::~CWGTPopupMenuController()
{
    for (auto& entry : m_menus)
        delete entry.second.data();
}

QMenu* CWGTPopupMenuController::GetMenu(int kind)
{
    // Kinds 0 to 5 exist; -1 or 6 answers null, and ShowPopupMenu then shows nothing.
    if (kind < 0 || kind >= static_cast<int>(std::size(kKinds)))
        return nullptr;
    QPointer<QMenu>& menu = m_menus[kind];
    // True on first use and also after the menu was destroyed elsewhere, in which case it is built
    // anew.
    if (!menu) {
        menu = new QMenu();
        menu->setObjectName(QString::fromLatin1(kNames[kind]));
        // An id without an action in the registry is left out. addAction does not take ownership,
        // so deleting the menu leaves the shared actions alive.
        for (int id : kKinds[kind]) {
            if (id == 0)
                menu->addSeparator();
            else if (QAction* action = m_commands.Action(id))
                menu->addAction(action);
        }
        m_commands.Watch(menu);
    }
    return menu;
}

void CWGTPopupMenuController::ShowPopupMenu(int kind, void*, int, int)
{
    // popup returns at once while the menu is still open, so the menu has to outlive this call.
    // The window and coordinates passed in are not used.
    if (QMenu* menu = GetMenu(kind))
        menu->popup(QCursor::pos());
}

void InstallPopupMenuController(CGTCommandRegistry& commands)
{
    // The maker keeps a reference to the registry, which must therefore outlive the maker and the
    // controllers it makes. Each controller builds its own menus.
    SetPopupMenuControllerMaker([&commands] { return std::make_unique<CWGTPopupMenuController>(commands); });
}
