#pragma once
// The toolbars of the main window as the user customises them: which bars there are (the
// program's own and the user's), which show, the buttons of each (commands, separators, the
// menu bar's menus as drop-down buttons, and menus of the user's own filled with commands), and
// the options of the bars. The customise sheet (WQNCustomizeSheet.h) edits a copy of the state;
// Apply rebuilds the bars from it, keeping each bar's place in the window.
//
// The state lives in the preferences store's "CommandBars" section: Load reads it at start-up,
// before the window's saved layout places the bars; Save writes it when the window closes.
// Anything damaged or naming a command the program no longer has is refused whole, and the
// program's own bars come back as they ship (Defaults).

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QObject;
class QToolBar;
class QWidget;

struct SQNBarItem {
    enum EKind : int { Command = 0, Separator = 1, BuiltInMenu = 2, NewMenu = 3 };
    EKind kind = Command;
    int id = 0;                // the command, or the index of the built-in menu
    QString caption;           // of a menu of the user's own
    std::vector<int> commands; // of a menu of the user's own; 0 is a separator

    bool operator==(const SQNBarItem&) const = default;
};

struct SQNBar {
    QString name; // also the toolbar's object name
    bool builtIn = false;
    bool visible = false;
    std::vector<SQNBarItem> items;

    bool operator==(const SQNBar&) const = default;
};

struct SQNBarOptions {
    bool largeIcons = false;
    bool screenTips = true;
    bool shortcutsInTips = false;

    bool operator==(const SQNBarOptions&) const = default;
};

struct SQNCommandBarsState {
    std::vector<SQNBar> bars;
    SQNBarOptions options;

    bool operator==(const SQNCommandBarsState&) const = default;
    const SQNBar* Find(const QString& name) const;
};

// A category of the commands page: a menu of the menu bar and the commands in it.
struct SQNCommandCategory {
    QString name;
    std::vector<int> commands;
};

class CWQNCommandBars {
public:
    struct Source {
        // The command's action; null for an id the program does not have.
        std::function<QAction*(int id)> action;
        // Every command a bar may carry, in the order of the "All Commands" category.
        std::vector<int> commands;
        std::vector<SQNCommandCategory> categories;
        // The menu bar's menus, offered under "Built-in Menus".
        std::vector<QMenu*> menus;
        // The program's own bars as they ship.
        std::vector<SQNBar> defaults;
        // A control of the program's own for a command on a bar (a split button); null for a
        // plain button.
        std::function<QWidget*(int id, QToolBar& bar)> createControl;
    };

    CWQNCommandBars(QMainWindow& window, Source source);
    ~CWQNCommandBars();

    const Source& GetSource() const { return m_source; }
    const SQNCommandBarsState& GetState() const { return m_state; }
    SQNCommandBarsState Defaults() const;
    // Builds the bars from the state; bars no longer in it go.
    void Apply(const SQNCommandBarsState& state);
    QToolBar* Toolbar(const QString& name) const;

    // Reads the saved state and applies it; false (and the bars untouched) when none was saved
    // or it was refused.
    bool Load();
    // Writes the state, with each bar shown as the window shows it now.
    void Save();
    // The state as text and back, as the store keeps it; nullopt for anything refused.
    static std::optional<std::vector<SQNBarItem>> ItemsFromText(const QString& text);
    static QString ItemsToText(const std::vector<SQNBarItem>& items);
    // Whether every command and menu the state names exists.
    bool IsSound(const SQNCommandBarsState& state) const;

    // Runs the customise sheet over the bars; its changes apply on OK or Apply.
    void Customize(QWidget* parent);

private:
    // The state with each bar shown as the window shows it now.
    SQNCommandBarsState Current() const;
    void Fill(QToolBar& bar, const SQNBar& description);
    void ApplyOptions(QToolBar& bar);

    QMainWindow& m_window;
    Source m_source;
    SQNCommandBarsState m_state;
    QObject* m_tipFilter = nullptr; // swallows the tool tips while ScreenTips are off
};
