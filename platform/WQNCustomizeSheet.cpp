/*
 * Lets the user edit a copy of the toolbar state on three pages: the bars, their buttons, and the
 * options. Handlers change m_state first and then rebuild the lists that show it, so a row number
 * in a list is also an index into the matching vector. The target box chooses which bar, or which
 * menu of the user's own on a bar, the button list shows; CurrentTarget turns that choice into
 * indices for the editing methods. While the lists are filled, m_filling keeps the widgets'
 * signals from writing back into the state. The real toolbars change only when the state goes to
 * CWQNCommandBars::Apply, from the Apply button or after OK.
 */
#include "platform/WQNCustomizeSheet.h"

#include "platform/QNQtText.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNMessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each candidate in the command list carries its kind and id in these two roles, and AddCandidate
// builds the new item from them.
constexpr int kKindRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;
// The same length that loading accepts for bar names and menu captions; a longer one would make
// the stored state be refused.
constexpr int kMaxName = 255;

// "&Open...\tCtrl+O" becomes "Open...": the shortcut after the tab and the mnemonic mark have no
// use in a list.
QString Plain(const QString& text)
{
    return QString(text).section(u'\t', 0, 0).remove(u'&').trimmed();
}

// The button gets no parent here; it gets one when its layout joins the layout of the page.
QPushButton* AddButton(QBoxLayout& layout, const char* text, const char* name)
{
    auto* button = new QPushButton(QString::fromLatin1(text));
    button->setObjectName(QString::fromLatin1(name));
    layout.addWidget(button);
    return button;
}

} // namespace

CWQNCustomizeSheet::CWQNCustomizeSheet(CWQNCommandBars& bars, SQNCommandBarsState state, QWidget* parent)
    : QDialog(parent), m_bars(bars), m_state(std::move(state))
{
    setObjectName(QStringLiteral("CustomizeDialog"));
    setWindowTitle(QStringLiteral("Customize"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_pages->addTab(MakeToolbarsPage(), QStringLiteral("Tool&bars"));
    m_pages->addTab(MakeCommandsPage(), QStringLiteral("&Commands"));
    m_pages->addTab(MakeOptionsPage(), QStringLiteral("&Options"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Applies the copy and leaves the sheet open for further changes.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { m_bars.Apply(m_state); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    // Needs the widgets of all three pages, so it comes after the tabs are made.
    Refresh();
    // Choosing the row sends currentRowChanged, which fills the command list for the first time.
    m_categories->setCurrentRow(0);
}

QWidget* CWQNCustomizeSheet::MakeToolbarsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ToolbarsPage"));
    m_toolbarList = new QListWidget(page);
    m_toolbarList->setObjectName(QStringLiteral("ToolbarList"));
    auto* side = new QVBoxLayout;
    QPushButton* create = AddButton(*side, "&New...", "NewToolbar");
    m_rename = AddButton(*side, "R&ename...", "RenameToolbar");
    m_delete = AddButton(*side, "&Delete", "DeleteToolbar");
    m_reset = AddButton(*side, "&Reset", "ResetToolbar");
    QPushButton* resetAll = AddButton(*side, "Reset &All", "ResetAll");
    side->addStretch();
    auto* layout = new QGridLayout(page);
    auto* label = new QLabel(QStringLiteral("Toolb&ars:"), page);
    label->setBuddy(m_toolbarList);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_toolbarList, 1, 0);
    layout->addLayout(side, 1, 1);
    // itemChanged comes for any change to an item, not just for a click on its check box. When
    // FillToolbarList sets the flags of a new item it has no check mark yet, so without the
    // m_filling test the handler would store the bar as hidden.
    connect(m_toolbarList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = m_toolbarList->row(item);
        if (!m_filling && row >= 0 && size_t(row) < m_state.bars.size())
            m_state.bars[size_t(row)].visible = item->checkState() == Qt::Checked;
    });
    connect(m_toolbarList, &QListWidget::currentRowChanged, this, [this] { UpdateToolbarButtons(); });
    connect(create, &QPushButton::clicked, this, [this] { NewToolbar(); });
    connect(m_rename, &QPushButton::clicked, this, [this] { RenameToolbar(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteToolbar(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetToolbar(); });
    // Bars of the user's own go as well, and the options return to their defaults.
    connect(resetAll, &QPushButton::clicked, this, [this] {
        m_state = m_bars.Defaults();
        Refresh();
    });
    return page;
}

QWidget* CWQNCustomizeSheet::MakeCommandsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("CommandsPage"));
    m_categories = new QListWidget(page);
    m_categories->setObjectName(QStringLiteral("CategoryList"));
    // The order of the rows matters: FillCommandList tells the source's categories and the three
    // fixed entries apart by row number alone.
    for (const SQNCommandCategory& category : m_bars.GetSource().categories)
        m_categories->addItem(Plain(category.name));
    for (const char* name : {kAllCommands, kBuiltInMenus, kNewMenu})
        m_categories->addItem(QString::fromLatin1(name));
    m_commands = new QListWidget(page);
    m_commands->setObjectName(QStringLiteral("CommandList"));
    m_commands->setIconSize(QSize(16, 16));
    m_targets = new QComboBox(page);
    m_targets->setObjectName(QStringLiteral("TargetBox"));
    m_buttons = new QListWidget(page);
    m_buttons->setObjectName(QStringLiteral("ButtonList"));
    auto* side = new QVBoxLayout;
    m_add = AddButton(*side, "&Add >>", "AddButton");
    m_remove = AddButton(*side, "&Remove", "RemoveButton");
    m_up = AddButton(*side, "Move &Up", "MoveUpButton");
    m_down = AddButton(*side, "Move &Down", "MoveDownButton");
    m_separator = AddButton(*side, "&Separator", "SeparatorButton");
    m_renameMenu = AddButton(*side, "Re&name Menu...", "RenameMenuButton");
    side->addStretch();
    auto* layout = new QGridLayout(page);
    auto* categories = new QLabel(QStringLiteral("Cate&gories:"), page);
    categories->setBuddy(m_categories);
    auto* commands = new QLabel(QStringLiteral("Co&mmands:"), page);
    commands->setBuddy(m_commands);
    layout->addWidget(categories, 0, 0);
    layout->addWidget(m_categories, 1, 0, 2, 1);
    layout->addWidget(commands, 0, 1);
    layout->addWidget(m_commands, 1, 1, 2, 1);
    layout->addLayout(side, 1, 2, 2, 1);
    layout->addWidget(m_targets, 0, 3);
    layout->addWidget(m_buttons, 1, 3, 2, 1);
    connect(m_categories, &QListWidget::currentRowChanged, this, [this] { FillCommandList(); });
    connect(m_commands, &QListWidget::currentRowChanged, this, [this] { UpdateCommandButtons(); });
    // Clearing and filling the box also changes its index. FillTargets fills the button list
    // itself when it is done, so these changes are ignored; a choice by the user starts at the
    // first entry.
    connect(m_targets, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            FillButtonList(0);
    });
    connect(m_buttons, &QListWidget::currentRowChanged, this, [this] { UpdateCommandButtons(); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddCandidate(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { RemoveEntry(); });
    connect(m_up, &QPushButton::clicked, this, [this] { MoveEntry(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveEntry(+1); });
    connect(m_separator, &QPushButton::clicked, this, [this] { AddSeparator(); });
    connect(m_renameMenu, &QPushButton::clicked, this, [this] { RenameMenu(); });
    return page;
}

QWidget* CWQNCustomizeSheet::MakeOptionsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("OptionsPage"));
    auto* layout = new QVBoxLayout(page);
    // A pointer to member lets one handler serve all three options. It is captured by value,
    // because the handler lives on after this function returns.
    const auto box = [this, page, layout](const char* text, const char* name, bool SQNBarOptions::*option) {
        auto* check = new QCheckBox(QString::fromLatin1(text), page);
        check->setObjectName(QString::fromLatin1(name));
        layout->addWidget(check);
        connect(check, &QCheckBox::toggled, this, [this, option](bool on) {
            if (!m_filling)
                m_state.options.*option = on;
        });
        return check;
    };
    layout->addWidget(new QLabel(QStringLiteral("Other"), page));
    m_largeIcons = box("&Large icons", "LargeIcons", &SQNBarOptions::largeIcons);
    m_screenTips = box("Show Screen&Tips on toolbars", "ScreenTips", &SQNBarOptions::screenTips);
    m_shortcutsInTips = box("Show shortcut &keys in ScreenTips", "ShortcutsInTips", &SQNBarOptions::shortcutsInTips);
    // The box is only greyed while ScreenTips are off; its value stays in the state.
    connect(m_screenTips, &QCheckBox::toggled, m_shortcutsInTips, &QWidget::setEnabled);
    layout->addStretch();
    return page;
}

// Shows m_state anew on all pages, after changes that may touch the number or names of the bars.
void CWQNCustomizeSheet::Refresh()
{
    m_filling = true;
    m_largeIcons->setChecked(m_state.options.largeIcons);
    m_screenTips->setChecked(m_state.options.screenTips);
    m_shortcutsInTips->setChecked(m_state.options.shortcutsInTips);
    // Set directly, because toggled isn't sent when setChecked leaves the value as it was.
    m_shortcutsInTips->setEnabled(m_state.options.screenTips);
    // The flag is no counter: the two fill methods set and clear it themselves, so neither may be
    // called where it still has to hold.
    m_filling = false;
    FillToolbarList();
    // The box still holds the indices from before the change; CurrentTarget checks them against
    // the new state.
    FillTargets(CurrentTarget());
}

void CWQNCustomizeSheet::FillToolbarList()
{
    // Read before clear, which loses the current row. With no row chosen yet it becomes the first.
    const int row = std::max(0, m_toolbarList->currentRow());
    m_filling = true;
    m_toolbarList->clear();
    for (const SQNBar& bar : m_state.bars) {
        auto* item = new QListWidgetItem(bar.name, m_toolbarList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(bar.visible ? Qt::Checked : Qt::Unchecked);
    }
    // With the last of four bars deleted, row 3 becomes 2; with no bars left it becomes -1.
    m_toolbarList->setCurrentRow(std::min(row, m_toolbarList->count() - 1));
    m_filling = false;
    UpdateToolbarButtons();
}

// Only bars of the user's own can be renamed or deleted, and only the program's own have a shipped
// form to reset to.
void CWQNCustomizeSheet::UpdateToolbarButtons()
{
    const int row = m_toolbarList->currentRow();
    const bool valid = row >= 0 && size_t(row) < m_state.bars.size();
    const bool builtIn = valid && m_state.bars[size_t(row)].builtIn;
    m_rename->setEnabled(valid && !builtIn);
    m_delete->setEnabled(valid && !builtIn);
    m_reset->setEnabled(builtIn);
}

// Asks for the name of a bar or a menu. renamedBar is the bar that may keep its name, -1 for a new
// bar, which must differ from all others, or -2 for a menu, whose caption may repeat. Cancel, an
// empty name and a taken one all give nullopt, the last two after a message; the question isn't
// asked again.
std::optional<QString> CWQNCustomizeSheet::AskName(const QString& title, const QString& initial, int renamedBar)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ToolbarNameDialog"));
    dialog.setWindowTitle(title);
    auto* edit = new QLineEdit(initial, &dialog);
    edit->setObjectName(QStringLiteral("Name"));
    edit->setMaxLength(kMaxName);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("&Name:"), &dialog);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    if (RunDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Trimmed before the checks, so a name of blanks counts as empty and outer blanks don't make a
    // taken name look new.
    const QString name = edit->text().trimmed().left(kMaxName);
    bool taken = false;
    // The comparison is exact, so names that differ only in case may stand side by side.
    for (size_t i = 0; renamedBar != -2 && i < m_state.bars.size(); ++i)
        taken = taken || (int(i) != renamedBar && m_state.bars[i].name == name);
    if (name.isEmpty() || taken) {
        ShowQtMessageBox(ToU16(name.isEmpty() ? QStringLiteral("Please enter a name.")
                                              : QStringLiteral("A toolbar named '%1' already exists.").arg(name)),
                         ToU16(windowTitle()), 0);
        return std::nullopt;
    }
    return name;
}

void CWQNCustomizeSheet::NewToolbar()
{
    // With four bars this proposes "Custom 5". It is just a suggestion, and AskName checks it like
    // a typed name.
    const QString proposed = QStringLiteral("Custom %1").arg(m_state.bars.size() + 1);
    if (const std::optional<QString> name = AskName(QStringLiteral("New Toolbar"), proposed, -1)) {
        m_state.bars.push_back(SQNBar{*name, false, true, {}});
        Refresh();
        // The new bar was added at the end, so it is the last row; it has to be chosen after
        // Refresh, which rebuilds the list.
        m_toolbarList->setCurrentRow(int(m_state.bars.size()) - 1);
    }
}

// Apply knows bars by name, so a renamed one gets a new QToolBar and the one under the old name
// goes.
void CWQNCustomizeSheet::RenameToolbar()
{
    const int row = m_toolbarList->currentRow();
    if (row < 0 || size_t(row) >= m_state.bars.size() || m_state.bars[size_t(row)].builtIn)
        return;
    if (const std::optional<QString> name = AskName(QStringLiteral("Rename Toolbar"), m_state.bars[size_t(row)].name, row)) {
        m_state.bars[size_t(row)].name = *name;
        Refresh();
    }
}

// After the erase the same row holds the bar that followed, and Refresh keeps that row chosen.
void CWQNCustomizeSheet::DeleteToolbar()
{
    const int row = m_toolbarList->currentRow();
    if (row < 0 || size_t(row) >= m_state.bars.size() || m_state.bars[size_t(row)].builtIn)
        return;
    m_state.bars.erase(m_state.bars.begin() + row);
    Refresh();
}

void CWQNCustomizeSheet::ResetToolbar()
{
    const int row = m_toolbarList->currentRow();
    if (row < 0 || size_t(row) >= m_state.bars.size())
        return;
    SQNBar& bar = m_state.bars[size_t(row)];
    // Kept in a local variable because shipped points into it.
    const SQNCommandBarsState defaults = m_bars.Defaults();
    if (const SQNBar* shipped = defaults.Find(bar.name); shipped && bar.builtIn)
        bar.items = shipped->items; // shown or hidden as the user chose
    Refresh();
}

// An id without an action is shown as its number, so the entry can still be seen and removed.
QString CWQNCustomizeSheet::CommandText(int id) const
{
    const CWQNCommandBars::Source& source = m_bars.GetSource();
    QAction* action = source.action ? source.action(id) : nullptr;
    return action ? Plain(action->text()) : QString::number(id);
}

void CWQNCustomizeSheet::FillCommandList()
{
    m_commands->clear();
    const CWQNCommandBars::Source& source = m_bars.GetSource();
    // With five categories, rows 0 to 4 are those, 5 is all commands, 6 the built-in menus and 7
    // the new menu. Row -1 leaves the list empty.
    const int row = m_categories->currentRow();
    const int categories = int(source.categories.size());
    const auto add = [this](const QString& text, SQNBarItem::EKind kind, int id) {
        auto* item = new QListWidgetItem(text, m_commands);
        item->setData(kKindRole, int(kind));
        item->setData(kIdRole, id);
        if (kind == SQNBarItem::Command)
            if (QAction* action = m_bars.GetSource().action ? m_bars.GetSource().action(id) : nullptr)
                item->setIcon(action->icon());
    };
    if (row >= 0 && row < categories) {
        for (int id : source.categories[size_t(row)].commands)
            add(CommandText(id), SQNBarItem::Command, id);
    } else if (row == categories) {
        for (int id : source.commands)
            add(CommandText(id), SQNBarItem::Command, id);
    } else if (row == categories + 1) {
        // The id of a built-in menu is its index in the source's list, the same number that the
        // stored form and Fill use.
        for (size_t i = 0; i < source.menus.size(); ++i)
            add(Plain(source.menus[i]->title()), SQNBarItem::BuiltInMenu, int(i));
    } else if (row == categories + 2) {
        add(QString::fromLatin1(kNewMenu), SQNBarItem::NewMenu, 0);
    }
    m_commands->setCurrentRow(m_commands->count() > 0 ? 0 : -1);
    // Called directly, as a current row that stays the same sends no signal.
    UpdateCommandButtons();
}

// Each entry of the box holds a point: x is the bar, y the index of a user's menu among its items,
// or -1 for the bar itself. When nothing can be chosen the default Target comes back, which
// callers recognise by a negative bar.
CWQNCustomizeSheet::Target CWQNCustomizeSheet::CurrentTarget() const
{
    const QPoint at = m_targets->currentData().toPoint();
    // Without a chosen entry the data converts to the point (0, 0), which would pass for bar 0, so
    // the index of the box is tested as well.
    if (m_targets->currentIndex() < 0 || at.x() < 0 || size_t(at.x()) >= m_state.bars.size())
        return {};
    const SQNBar& bar = m_state.bars[size_t(at.x())];
    // An item index that is out of range or no longer leads to a user's menu falls back to the
    // bar, so callers may use menu as an index without checking it.
    if (at.y() >= 0 && (size_t(at.y()) >= bar.items.size() || bar.items[size_t(at.y())].kind != SQNBarItem::NewMenu))
        return Target{at.x(), -1};
    return Target{at.x(), at.y()};
}

// Each bar gets an entry, followed by one for each menu of the user's own on it. If keep no longer
// exists, the first entry is chosen.
void CWQNCustomizeSheet::FillTargets(Target keep)
{
    m_filling = true;
    m_targets->clear();
    int select = 0;
    for (size_t b = 0; b < m_state.bars.size(); ++b) {
        const SQNBar& bar = m_state.bars[b];
        // The count before adding is the index the entry will get. With bar 0 holding one such
        // menu, the entries are bar 0, its menu and bar 1, so keeping bar 1 selects index 2.
        if (keep.bar == int(b) && keep.menu < 0)
            select = m_targets->count();
        m_targets->addItem(bar.name, QPoint(int(b), -1));
        for (size_t i = 0; i < bar.items.size(); ++i) {
            if (bar.items[i].kind != SQNBarItem::NewMenu)
                continue;
            if (keep.bar == int(b) && keep.menu == int(i))
                select = m_targets->count();
            m_targets->addItem(bar.name + QStringLiteral(" > ") + bar.items[i].caption, QPoint(int(b), int(i)));
        }
    }
    m_targets->setCurrentIndex(m_targets->count() > 0 ? select : -1);
    m_filling = false;
    // The box's signal was ignored during the filling, so the button list is brought up to date
    // here, at the row it had.
    FillButtonList(m_buttons->currentRow());
}

// Expects a target from CurrentTarget and uses its indices unchecked; a target without a bar has
// no entries.
int CWQNCustomizeSheet::EntryCount(const Target& target) const
{
    if (target.bar < 0)
        return 0;
    const SQNBar& bar = m_state.bars[size_t(target.bar)];
    return int(target.menu < 0 ? bar.items.size() : bar.items[size_t(target.menu)].commands.size());
}

// Requires a target with a bar and an entry below EntryCount, as nothing is checked here.
QString CWQNCustomizeSheet::EntryText(const Target& target, int entry) const
{
    static const QString kSeparator = QStringLiteral("---- Separator ----");
    const SQNBar& bar = m_state.bars[size_t(target.bar)];
    if (target.menu >= 0) {
        // A menu's entries are bare ids, so 0 is the only way to hold a separator there.
        const int id = bar.items[size_t(target.menu)].commands[size_t(entry)];
        return id == 0 ? kSeparator : CommandText(id);
    }
    const SQNBarItem& item = bar.items[size_t(entry)];
    const std::vector<QMenu*>& menus = m_bars.GetSource().menus;
    switch (item.kind) {
    case SQNBarItem::Command: return CommandText(item.id);
    case SQNBarItem::Separator: return kSeparator;
    case SQNBarItem::BuiltInMenu:
        // A menu index outside the source's list gives an empty text instead of a read past the
        // end.
        return size_t(item.id) < menus.size() ? Plain(menus[size_t(item.id)]->title()) + QStringLiteral(" (menu)")
                                               : QString();
    case SQNBarItem::NewMenu: return item.caption + QStringLiteral(" (menu)");
    }
    return {};
}

void CWQNCustomizeSheet::FillButtonList(int select)
{
    const Target target = CurrentTarget();
    m_buttons->clear();
    const int count = EntryCount(target);
    for (int i = 0; i < count; ++i)
        m_buttons->addItem(EntryText(target, i));
    // After removing the last of three entries, select is 2 and the clamp gives 1. An empty list
    // is handled first, since clamp must not get an upper bound below its lower one.
    m_buttons->setCurrentRow(count == 0 ? -1 : std::clamp(select, 0, count - 1));
    UpdateCommandButtons();
}

void CWQNCustomizeSheet::UpdateCommandButtons()
{
    const Target target = CurrentTarget();
    const int row = m_buttons->currentRow();
    const int count = EntryCount(target);
    const QListWidgetItem* candidate = m_commands->currentItem();
    // -1 stands for no candidate, because 0 is already the kind of a command.
    const int kind = candidate ? candidate->data(kKindRole).toInt() : -1;
    // A menu of the user's own holds commands only.
    m_add->setEnabled(target.bar >= 0 && kind >= 0 && (target.menu < 0 || kind == SQNBarItem::Command));
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < count);
    m_separator->setEnabled(target.bar >= 0);
    // Only an entry of a bar can be a menu, hence the test for menu below 0. The row is compared
    // with count before it indexes items.
    m_renameMenu->setEnabled(target.bar >= 0 && target.menu < 0 && row >= 0 && row < count &&
                             m_state.bars[size_t(target.bar)].items[size_t(row)].kind == SQNBarItem::NewMenu);
}

void CWQNCustomizeSheet::AddCandidate()
{
    const Target target = CurrentTarget();
    const QListWidgetItem* candidate = m_commands->currentItem();
    // The button's state is part of the check: it is what keeps menus and new menus out of a menu
    // of the user's own.
    if (target.bar < 0 || !candidate || !m_add->isEnabled())
        return;
    const auto kind = SQNBarItem::EKind(candidate->data(kKindRole).toInt());
    const int id = candidate->data(kIdRole).toInt();
    // After the chosen button, or at the end.
    const int at = m_buttons->currentRow() < 0 ? EntryCount(target) : m_buttons->currentRow() + 1;
    SQNBar& bar = m_state.bars[size_t(target.bar)];
    // With row 1 chosen, at is 2 and the new entry lands right behind it; with no row chosen it
    // goes to the end.
    if (target.menu >= 0) {
        std::vector<int>& commands = bar.items[size_t(target.menu)].commands;
        commands.insert(commands.begin() + at, id);
    } else {
        // A new menu starts without commands and with a stock caption. It can then be chosen in
        // the target box to be filled, and renamed with RenameMenu.
        SQNBarItem item{kind, kind == SQNBarItem::NewMenu ? 0 : id, {}, {}};
        if (kind == SQNBarItem::NewMenu)
            item.caption = QString::fromLatin1(kNewMenu);
        bar.items.insert(bar.items.begin() + at, item);
    }
    // Inserting into a bar moves the items behind it, and with them the indices the box holds for
    // menus, so the box is rebuilt first. The second call then selects the new entry.
    FillTargets(target);
    FillButtonList(at);
}

// Removing a user's menu from a bar takes its commands along, and its entry disappears from the
// target box.
void CWQNCustomizeSheet::RemoveEntry()
{
    Target target = CurrentTarget();
    const int row = m_buttons->currentRow();
    if (target.bar < 0 || row < 0 || row >= EntryCount(target))
        return;
    SQNBar& bar = m_state.bars[size_t(target.bar)];
    if (target.menu >= 0) {
        std::vector<int>& commands = bar.items[size_t(target.menu)].commands;
        commands.erase(commands.begin() + row);
    } else {
        bar.items.erase(bar.items.begin() + row);
    }
    FillTargets(target);
    // The entry that followed has moved up into this row; after the last one FillButtonList steps
    // back by one.
    FillButtonList(row);
}

// Swaps the entry with its neighbour: from row 2, a step of -1 exchanges 2 and 1. A move past
// either end does nothing.
void CWQNCustomizeSheet::MoveEntry(int step)
{
    const Target target = CurrentTarget();
    const int row = m_buttons->currentRow();
    const int other = row + step;
    if (target.bar < 0 || row < 0 || other < 0 || other >= EntryCount(target))
        return;
    SQNBar& bar = m_state.bars[size_t(target.bar)];
    if (target.menu >= 0)
        std::swap(bar.items[size_t(target.menu)].commands[size_t(row)],
                  bar.items[size_t(target.menu)].commands[size_t(other)]);
    else
        std::swap(bar.items[size_t(row)], bar.items[size_t(other)]);
    // A user's menu that changes places gets a new index, which the target box has to carry.
    FillTargets(target);
    FillButtonList(other);
}

// The separator goes behind the chosen entry or at the end. On a bar it is an item of its own
// kind, in a menu the id 0.
void CWQNCustomizeSheet::AddSeparator()
{
    const Target target = CurrentTarget();
    if (target.bar < 0)
        return;
    const int at = m_buttons->currentRow() < 0 ? EntryCount(target) : m_buttons->currentRow() + 1;
    SQNBar& bar = m_state.bars[size_t(target.bar)];
    if (target.menu >= 0) {
        std::vector<int>& commands = bar.items[size_t(target.menu)].commands;
        commands.insert(commands.begin() + at, 0);
    } else {
        bar.items.insert(bar.items.begin() + at, SQNBarItem{SQNBarItem::Separator, 0, {}, {}});
    }
    FillButtonList(at);
}

void CWQNCustomizeSheet::RenameMenu()
{
    const Target target = CurrentTarget();
    const int row = m_buttons->currentRow();
    // The button is enabled only when a bar is the target and the chosen row is a menu of the
    // user's own, so both indices can be used below without further checks.
    if (!m_renameMenu->isEnabled())
        return;
    SQNBarItem& item = m_state.bars[size_t(target.bar)].items[size_t(row)];
    // The -2 skips the search for bars with the same name; an empty caption is still refused.
    if (const std::optional<QString> name = AskName(QStringLiteral("Rename Menu"), item.caption, -2)) {
        item.caption = *name;
        // The caption is also part of the entry "bar > menu" in the target box.
        FillTargets(target);
        FillButtonList(row);
    }
}
