#pragma once
// The context menus of the views: a view controller asks the process-wide controller to pop up
// the menu of a kind at the mouse cursor. The window layer installs the maker; the controller is
// made on first use and lives until ResetPopupMenuController or process exit.
//
// Kinds: 0 task grid, 1 project list, 2 resource sheet, 3 grid header column customisation,
// 4 time scale, 5 resource assignment; any other kind shows nothing.

#include <functional>
#include <memory>

class IQNPopupMenuController {
public:
    virtual ~IQNPopupMenuController() = default;
    // window, x and y are not used: the menu opens at the cursor.
    virtual void ShowPopupMenu(int kind, void* window, int x, int y) = 0;
};

using QNPopupMenuControllerMaker = std::function<std::unique_ptr<IQNPopupMenuController>()>;
void SetPopupMenuControllerMaker(QNPopupMenuControllerMaker maker);
// Null while no maker is installed or the maker made nothing.
IQNPopupMenuController* GetPopupMenuController();
// Deletes the controller; the next GetPopupMenuController makes a new one.
void ResetPopupMenuController();
