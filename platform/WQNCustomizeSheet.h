#pragma once
// The customise sheet over the command bars (WQNCommandBars.h), in three pages:
// - Toolbars: which bars show; bars of the user's own made, renamed and deleted; one of the
//   program's bars back to its shipped buttons (Reset), or every bar and option (Reset All).
// - Commands: the commands by the menu they stand in, "All Commands", the menu bar's menus under
//   "Built-in Menus" and "New Menu"; the chosen one goes onto the bar (or into the menu of the
//   user's own) picked beside it, whose buttons are moved, separated and removed there.
// - Options: large icons, ScreenTips and the shortcut keys in them.
// It edits a copy of the state; OK and Apply hand the copy to the bars. Names are asked for in
// a small dialog run through RunDialog (object name "ToolbarNameDialog", its edit "Name").

#include "platform/WQNCommandBars.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

class CWQNCustomizeSheet : public QDialog {
public:
    CWQNCustomizeSheet(CWQNCommandBars& bars, SQNCommandBarsState state, QWidget* parent = nullptr);

    const SQNCommandBarsState& State() const { return m_state; }
    QTabWidget* Pages() const { return m_pages; }

    // The category names of the commands page's list, in its order.
    static constexpr const char* kAllCommands = "All Commands";
    static constexpr const char* kBuiltInMenus = "Built-in Menus";
    static constexpr const char* kNewMenu = "New Menu";

private:
    // Where the commands page puts what it adds: a bar, or a menu of the user's own on it.
    struct Target {
        int bar = -1;
        int menu = -1; // the item of the bar; -1 for the bar itself
    };

    QWidget* MakeToolbarsPage();
    QWidget* MakeCommandsPage();
    QWidget* MakeOptionsPage();
    void FillToolbarList();
    void UpdateToolbarButtons();
    void FillCommandList();
    void FillTargets(Target keep);
    void FillButtonList(int select);
    void UpdateCommandButtons();
    void Refresh();

    void NewToolbar();
    void RenameToolbar();
    void DeleteToolbar();
    void ResetToolbar();
    void AddCandidate();
    void RemoveEntry();
    void MoveEntry(int step);
    void AddSeparator();
    void RenameMenu();

    Target CurrentTarget() const;
    int EntryCount(const Target& target) const;
    QString EntryText(const Target& target, int entry) const;
    // A name for a bar or a menu, or nothing when cancelled; a bar's name must be free.
    std::optional<QString> AskName(const QString& title, const QString& initial, int renamedBar);
    QString CommandText(int id) const;

    CWQNCommandBars& m_bars;
    SQNCommandBarsState m_state;
    QTabWidget* m_pages = nullptr;
    QListWidget* m_toolbarList = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_reset = nullptr;
    QListWidget* m_categories = nullptr;
    QListWidget* m_commands = nullptr;
    QComboBox* m_targets = nullptr;
    QListWidget* m_buttons = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_separator = nullptr;
    QPushButton* m_renameMenu = nullptr;
    QCheckBox* m_largeIcons = nullptr;
    QCheckBox* m_screenTips = nullptr;
    QCheckBox* m_shortcutsInTips = nullptr;
    bool m_filling = false;
};
