#pragma once
// The context menus over Qt: one QMenu per kind, built from the command registry's actions the
// first time the kind is asked for and kept until the controller goes, so the same menu object
// serves every view of the kind. The menu opens at the cursor; its commands run through the
// registry like the menu bar's.

#include "appdata/QNPopupMenuController.h"

#include <QPointer>

#include <map>

class CGTCommandRegistry;
class QMenu;

class CWGTPopupMenuController : public IQNPopupMenuController {
public:
    explicit CWGTPopupMenuController(CGTCommandRegistry& commands);
    ~CWGTPopupMenuController() override;

    void ShowPopupMenu(int kind, void* window, int x, int y) override;
    // The kind's menu, made on first use; null for a kind without one.
    QMenu* GetMenu(int kind);

private:
    CGTCommandRegistry& m_commands;
    std::map<int, QPointer<QMenu>> m_menus;
};

// Installs the maker of a CWGTPopupMenuController over the registry.
void InstallPopupMenuController(CGTCommandRegistry& commands);
