/*
 * Keeps the main window's toolbars in step with a plain value that describes them, m_state, and
 * stores that value between runs. Apply takes a new state, removes, creates or reuses QToolBars by
 * name, and has Fill build their buttons and ApplyOptions set icon size and tips. Load parses the
 * stored text, checks it with IsSound and only then calls Apply; Save first brings the visibility
 * up to date from the window. Names tie the parts together: a bar's name is its identity in the
 * state and its object name in the window.
 */
#include "platform/WQNCommandBars.h"

#include "framework/QNPreferencesArch.h"
#include "platform/QNQtText.h"
#include "platform/WQNCustomizeSheet.h"
#include "platform/WQNDialogRunner.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <set>

namespace {

constexpr std::u16string_view kSection = u"CommandBars";
constexpr std::u16string_view kBarCount = u"BarCount";
constexpr int kMaxBars = 64;
// Limits the items of one bar and, separately, the commands of one menu of the user's own.
constexpr qsizetype kMaxItems = 512;
constexpr qsizetype kMaxText = 16384;
constexpr qsizetype kMaxName = 255;
// Marks the toolbars made here, so that any other toolbar of the window is neither found nor
// removed.
constexpr const char* kBarProperty = "vantrelCommandBar";
constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;

// While ScreenTips are off the buttons of the bars show none.
class TipFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true ends the event here, before the button can show its tip; other events go on
    // as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::ToolTip || QObject::eventFilter(watched, event);
    }
};

// Key(3, "Items") is "Bar3Items", and an empty second part gives "Bar3", where the name is kept.
std::u16string Key(int bar, const char* what)
{
    return ToU16(QStringLiteral("Bar%1%2").arg(bar).arg(QString::fromLatin1(what)));
}

// At most nine characters, so 999999999 is the largest id. The minimum lets callers decide whether
// 0 is allowed.
std::optional<int> ParseId(QStringView text, int minimum)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || text.size() > 9)
        return std::nullopt;
    return value;
}

} // namespace

// The match is exact, case included. The pointer leads into bars and is good only until that
// vector changes.
const SQNBar* SQNCommandBarsState::Find(const QString& name) const
{
    const auto it = std::find_if(bars.begin(), bars.end(), [&](const SQNBar& bar) { return bar.name == name; });
    return it == bars.end() ? nullptr : &*it;
}

// The window owns the tip filter as its parent. No toolbar exists until the first Apply.
CWQNCommandBars::CWQNCommandBars(QMainWindow& window, Source source)
    : m_window(window), m_source(std::move(source)), m_tipFilter(new TipFilter(&window))
{
}

CWQNCommandBars::~CWQNCommandBars() = default;

SQNCommandBarsState CWQNCommandBars::Defaults() const
{
    return SQNCommandBarsState{m_source.defaults, SQNBarOptions{}};
}

QToolBar* CWQNCommandBars::Toolbar(const QString& name) const
{
    for (QToolBar* bar : m_window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->property(kBarProperty).toBool() && bar->objectName() == name)
            return bar;
    return nullptr;
}

// Bars that stay keep their QToolBar, and with it their place in the window; only their contents
// are rebuilt. A bar with a new name is a new toolbar.
void CWQNCommandBars::Apply(const SQNCommandBarsState& state)
{
    // Must come before the bars are filled, because ApplyOptions reads the options from m_state.
    m_state = state;
    for (QToolBar* bar : m_window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->property(kBarProperty).toBool() || state.Find(bar->objectName()))
            continue;
        m_window.removeToolBar(bar);
        // deleteLater leaves the toolbar a child of the window until the event loop runs. Without
        // the mark and the name, Toolbar can't find it in the meantime.
        bar->setProperty(kBarProperty, false);
        bar->setObjectName(QString());
        bar->deleteLater();
    }
    for (const SQNBar& description : state.bars) {
        QToolBar* bar = Toolbar(description.name);
        if (!bar) {
            bar = m_window.addToolBar(description.name);
            bar->setObjectName(description.name);
            bar->setProperty(kBarProperty, true);
        }
        bar->setWindowTitle(description.name);
        Fill(*bar, description);
        bar->setVisible(description.visible);
    }
    // Tips belong to the actions, which all bars share, so they are set once per command and not
    // per button.
    for (int id : m_source.commands) {
        QAction* action = m_source.action ? m_source.action(id) : nullptr;
        if (!action)
            continue;
        // "&Open...\tCtrl+O" becomes "Open...", and with the shortcut added "Open... (Ctrl+O)".
        QString tip = action->text().section(u'\t', 0, 0).remove(u'&');
        if (state.options.shortcutsInTips && !action->shortcut().isEmpty())
            action->setToolTip(tip + QStringLiteral(" (") + action->shortcut().toString(QKeySequence::NativeText) +
                               u')');
        else
            action->setToolTip(QString()); // the text again
    }
}

void CWQNCommandBars::Fill(QToolBar& bar, const SQNBar& description)
{
    // actions() returns a list of its own, so taking actions off the bar doesn't disturb the loop.
    for (QAction* action : bar.actions()) {
        bar.removeAction(action);
        // The program's actions are only taken off, as menus and other bars may use them too.
        // Deleting a widget's action deletes the widget with it: a drop-down button goes, along
        // with a menu it is the parent of.
        if (action->parent() == &bar)
            action->deleteLater(); // separators and the controls' actions are the bar's
    }
    for (const SQNBarItem& item : description.items) {
        switch (item.kind) {
        case SQNBarItem::Separator: bar.addSeparator(); break;
        case SQNBarItem::Command: {
            QAction* action = m_source.action ? m_source.action(item.id) : nullptr;
            if (!action)
                break;
            // A known command may bring its own control; null falls back to the action's plain
            // button.
            if (QWidget* control = m_source.createControl ? m_source.createControl(item.id, bar) : nullptr)
                bar.addWidget(control);
            else
                bar.addAction(action);
            break;
        }
        case SQNBarItem::BuiltInMenu:
        case SQNBarItem::NewMenu: {
            auto* button = new QToolButton(&bar);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            if (item.kind == SQNBarItem::BuiltInMenu) {
                // Apply doesn't call IsSound, so the index is checked here again before it is
                // used.
                if (item.id < 0 || size_t(item.id) >= m_source.menus.size()) {
                    delete button;
                    break;
                }
                // setMenu takes no ownership, so the menu bar's menu outlives the button that
                // shows it.
                button->setText(m_source.menus[size_t(item.id)]->title());
                button->setMenu(m_source.menus[size_t(item.id)]);
            } else {
                // The button is the parent, so this menu goes when Fill next empties the bar.
                auto* menu = new QMenu(item.caption, button);
                for (int id : item.commands) {
                    if (id == 0)
                        menu->addSeparator();
                    else if (QAction* action = m_source.action ? m_source.action(id) : nullptr)
                        menu->addAction(action);
                }
                button->setText(item.caption);
                button->setMenu(menu);
            }
            bar.addWidget(button);
            break;
        }
        }
    }
    // Last, because it works on the buttons that are on the bar now.
    ApplyOptions(bar);
}

void CWQNCommandBars::ApplyOptions(QToolBar& bar)
{
    const int side = m_state.options.largeIcons ? kLargeIcon : kSmallIcon;
    bar.setIconSize(QSize(side, side));
    // The search goes through all levels, so buttons inside a control of the program's own are
    // covered. The filter comes off first, which makes the result the same whatever the option was
    // before.
    for (QToolButton* button : bar.findChildren<QToolButton*>()) {
        button->removeEventFilter(m_tipFilter);
        if (!m_state.options.screenTips)
            button->installEventFilter(m_tipFilter);
    }
}

// Command 12, a separator, built-in menu 2 and a menu "My Tools" with 5, a separator and 7 become
// "12,-,m2,nMy%20Tools:5.0.7".
QString CWQNCommandBars::ItemsToText(const std::vector<SQNBarItem>& items)
{
    QStringList tokens;
    for (const SQNBarItem& item : items) {
        switch (item.kind) {
        case SQNBarItem::Command: tokens << QString::number(item.id); break;
        case SQNBarItem::Separator: tokens << QStringLiteral("-"); break;
        case SQNBarItem::BuiltInMenu: tokens << QStringLiteral("m%1").arg(item.id); break;
        case SQNBarItem::NewMenu: {
            QStringList ids;
            for (int id : item.commands)
                ids << QString::number(id);
            // Percent encoding turns commas and colons in a caption into %2C and %3A, so they
            // can't be mistaken for the marks between tokens and before the ids.
            tokens << u'n' + QString::fromLatin1(QUrl::toPercentEncoding(item.caption)) + u':' + ids.join(u'.');
            break;
        }
        }
    }
    return tokens.join(u',');
}

// Reads what ItemsToText writes. One bad token refuses the whole text, while an empty text is a
// bar without items.
std::optional<std::vector<SQNBarItem>> CWQNCommandBars::ItemsFromText(const QString& text)
{
    if (text.size() > kMaxText)
        return std::nullopt;
    std::vector<SQNBarItem> items;
    const QStringList tokens = text.split(u',', Qt::SkipEmptyParts);
    if (tokens.size() > kMaxItems)
        return std::nullopt;
    for (const QString& token : tokens) {
        SQNBarItem item;
        if (token == QStringLiteral("-")) {
            item.kind = SQNBarItem::Separator;
        } else if (token.startsWith(u'm')) {
            const std::optional<int> index = ParseId(QStringView(token).mid(1), 0);
            if (!index)
                return std::nullopt;
            item = SQNBarItem{SQNBarItem::BuiltInMenu, *index, {}, {}};
        } else if (token.startsWith(u'n')) {
            // The first colon ends the caption. In "nA:5" it is at 2, so mid(1, 1) gives "A";
            // "n:5" has an empty caption and is refused.
            const qsizetype colon = token.indexOf(u':');
            if (colon < 0)
                return std::nullopt;
            item.kind = SQNBarItem::NewMenu;
            item.caption = QUrl::fromPercentEncoding(token.mid(1, colon - 1).toLatin1());
            if (item.caption.isEmpty() || item.caption.size() > kMaxName)
                return std::nullopt;
            const QStringList ids = token.mid(colon + 1).split(u'.', Qt::SkipEmptyParts);
            if (ids.size() > kMaxItems)
                return std::nullopt;
            for (const QString& id : ids) {
                // 0 is allowed here, as the separator of a menu.
                const std::optional<int> command = ParseId(id, 0);
                if (!command)
                    return std::nullopt;
                item.commands.push_back(*command);
            }
        } else {
            // On a bar a separator is "-", so "0" is refused, and so is "-5".
            const std::optional<int> command = ParseId(token, 1);
            if (!command)
                return std::nullopt;
            item.id = *command;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// A name must not be blank, too long or used twice, since Toolbar and Find tell bars apart by name
// alone. Without an action function no command counts as known.
bool CWQNCommandBars::IsSound(const SQNCommandBarsState& state) const
{
    const auto known = [this](int id) { return m_source.action && m_source.action(id); };
    std::set<QString> names;
    for (const SQNBar& bar : state.bars) {
        if (bar.name.trimmed().isEmpty() || bar.name.size() > kMaxName || !names.insert(bar.name).second)
            return false;
        for (const SQNBarItem& item : bar.items) {
            if (item.kind == SQNBarItem::Command && !known(item.id))
                return false;
            // The cast turns a negative index into a huge one, so this one comparison refuses both
            // ends.
            if (item.kind == SQNBarItem::BuiltInMenu && size_t(item.id) >= m_source.menus.size())
                return false;
            for (int id : item.commands)
                if (id != 0 && !known(id))
                    return false;
        }
    }
    return true;
}

// Everything is gathered in a local state and applied at the end, so each refusal on the way
// leaves the bars as they were.
bool CWQNCommandBars::Load()
{
    CQNPreferencesArch arch(true);
    if (!arch.OpenSection(kSection))
        return false;
    // Starting from the defaults gives a missing option its usual value and lists the names to
    // look for when there is no bar count.
    SQNCommandBarsState state = Defaults();
    std::int32_t count = 0;
    if (!arch.ReadInt(kBarCount, count)) {
        // Only which of the program's bars show, as earlier versions kept it.
        bool any = false;
        for (SQNBar& bar : state.bars) {
            std::int32_t visible = 0;
            if (arch.ReadInt(ToU16(bar.name), visible)) {
                bar.visible = visible != 0;
                any = true;
            }
        }
        if (any)
            Apply(state);
        return any;
    }
    if (count < 0 || count > kMaxBars)
        return false;
    state.bars.clear();
    for (int i = 0; i < count; ++i) {
        std::u16string name;
        std::u16string items;
        std::int32_t visible = 0;
        std::int32_t builtIn = 0;
        // All four values of a bar are required; for the first they are "Bar0", "Bar0Items",
        // "Bar0Visible" and "Bar0BuiltIn".
        if (!arch.ReadString(Key(i, ""), name) || !arch.ReadString(Key(i, "Items"), items) ||
            !arch.ReadInt(Key(i, "Visible"), visible) || !arch.ReadInt(Key(i, "BuiltIn"), builtIn))
            return false;
        std::optional<std::vector<SQNBarItem>> parsed = ItemsFromText(FromU16(items));
        if (!parsed)
            return false;
        state.bars.push_back(SQNBar{FromU16(name), builtIn != 0, visible != 0, std::move(*parsed)});
    }
    std::int32_t value = 0;
    if (arch.ReadInt(u"LargeIcons", value))
        state.options.largeIcons = value != 0;
    if (arch.ReadInt(u"ScreenTips", value))
        state.options.screenTips = value != 0;
    if (arch.ReadInt(u"ShortcutsInTips", value))
        state.options.shortcutsInTips = value != 0;
    // Checks what was stored, before the shipped bars that are missing from it are added.
    if (!IsSound(state))
        return false;
    // A bar the program gained since the state was saved comes as it ships.
    for (const SQNBar& shipped : m_source.defaults)
        if (!state.Find(shipped.name))
            state.bars.push_back(shipped);
    Apply(state);
    return true;
}

SQNCommandBarsState CWQNCommandBars::Current() const
{
    SQNCommandBarsState state = m_state;
    // isVisibleTo tells whether the bar would show if the window did, so a hidden or closing
    // window doesn't make every bar count as hidden. A bar without a toolbar keeps the state's
    // value.
    for (SQNBar& bar : state.bars)
        if (const QToolBar* toolbar = Toolbar(bar.name))
            bar.visible = toolbar->isVisibleTo(&m_window);
    return state;
}

void CWQNCommandBars::Save()
{
    m_state = Current();
    CQNPreferencesArch arch(false);
    if (!arch.OpenSection(kSection))
        return;
    // Load reads as many bars as this count says and ignores entries with higher numbers.
    arch.WriteInt(kBarCount, static_cast<std::int32_t>(m_state.bars.size()));
    for (size_t i = 0; i < m_state.bars.size(); ++i) {
        const SQNBar& bar = m_state.bars[i];
        arch.WriteString(Key(int(i), ""), ToU16(bar.name));
        arch.WriteString(Key(int(i), "Items"), ToU16(ItemsToText(bar.items)));
        arch.WriteInt(Key(int(i), "Visible"), bar.visible ? 1 : 0);
        arch.WriteInt(Key(int(i), "BuiltIn"), bar.builtIn ? 1 : 0);
        // The program's own bars also by name, as earlier versions read them.
        if (bar.builtIn)
            arch.WriteInt(ToU16(bar.name), bar.visible ? 1 : 0);
    }
    arch.WriteInt(u"LargeIcons", m_state.options.largeIcons ? 1 : 0);
    arch.WriteInt(u"ScreenTips", m_state.options.screenTips ? 1 : 0);
    arch.WriteInt(u"ShortcutsInTips", m_state.options.shortcutsInTips ? 1 : 0);
    arch.CloseSection();
}

// The sheet starts from Current, so bars shown or hidden in the window since the last Apply appear
// as they are. Cancel doesn't take back what the sheet's Apply button has already applied.
void CWQNCommandBars::Customize(QWidget* parent)
{
    CWQNCustomizeSheet sheet(*this, Current(), parent);
    if (RunDialog(sheet) == QDialog::Accepted)
        Apply(sheet.State());
}
