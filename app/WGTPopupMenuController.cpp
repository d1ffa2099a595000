#include "app/WGTPopupMenuController.h"

#include "app/GTCommandRegistry.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <vector>

namespace {

// Commands of each kind, in menu order; 0 is a separator.
const std::vector<int> kKinds[6] = {
    {32830, 32832, 32831, 32833, 0, 32834, 32835, 32836, 32837, 0, 32838, 32839, 32840, 32841, 0, 32842, 32843, 32844,
     0, 32819, 32820, 0, 32845, 32846, 32847, 32848},
    {32812, 32814, 0, 32944},
    {32815, 32817},
    {32801},
    {32798, 32799, 0, 32800},
    {32938, 32939, 0, 32936, 32937, 0, 32943},
};
const char* const kNames[6] = {"Popup Menu For Tasks (Grid)", "Project Popup Menu", "Resource Grid Popup",
                               "Column Customization (Popup menu)", "Timescale popup menu",
                               "Ressouce Assign Popup menu"};

} // namespace

CWGTPopupMenuController::CWGTPopupMenuController(CGTCommandRegistry& commands) : m_commands(commands) {}

CWGTPopupMenuController::~CWGTPopupMenuController()
{
    for (auto& entry : m_menus)
        delete entry.second.data();
}

QMenu* CWGTPopupMenuController::GetMenu(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(std::size(kKinds)))
        return nullptr;
    QPointer<QMenu>& menu = m_menus[kind];
    if (!menu) {
        menu = new QMenu();
        menu->setObjectName(QString::fromLatin1(kNames[kind]));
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
    if (QMenu* menu = GetMenu(kind))
        menu->popup(QCursor::pos());
}

void InstallPopupMenuController(CGTCommandRegistry& commands)
{
    SetPopupMenuControllerMaker([&commands] { return std::make_unique<CWGTPopupMenuController>(commands); });
}
