/*
 * Keeps a numbered list of the area's windows at the end of a menu. AttachWindowList ties the
 * rebuild to aboutToShow; FillWindowList then takes out what it marked with kListProperty the last
 * time and appends fresh items, so the menu's other items stay untouched.
 */
#include "app/GTWindowMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {

// Long titles would make the menu as wide as the screen.
constexpr int kMaxTitle = 60;
constexpr char kListProperty[] = "vantrelWindowList";

QString ItemText(int number, const QString& title)
{
    // Cut before the ampersands are doubled, so that the cut cannot split a pair and the limit
    // counts shown characters: a title of 70 becomes its first 60 and three dots.
    QString shown = title.size() > kMaxTitle ? title.left(kMaxTitle) + QStringLiteral("...") : title;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The first nine carry their digit as the mnemonic.
    return number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(shown) : QStringLiteral("%1 %2").arg(number).arg(shown);
}

void FillWindowList(QMenu& menu, QMdiArea& area)
{
    for (QAction* action : menu.actions())
        if (action->property(kListProperty).toBool()) {
            // removeAction only detaches the action; it still belongs to the menu and would pile
            // up there without the deletion.
            menu.removeAction(action);
            action->deleteLater();
        }
    for (QActionGroup* group : menu.findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly))
        if (group->property(kListProperty).toBool())
            group->deleteLater();
    const QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    QAction* separator = menu.addSeparator();
    separator->setProperty(kListProperty, true);
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    group->setProperty(kListProperty, true);
    QMdiSubWindow* active = area.activeSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        QAction* item = menu.addAction(ItemText(++number, window->windowTitle()));
        item->setProperty(kListProperty, true);
        item->setCheckable(true);
        item->setChecked(window == active);
        group->addAction(item);
        // A window can close while its item still exists, so the handler holds guarded pointers,
        // which turn null.
        QPointer<QMdiSubWindow> target(window);
        QPointer<QMdiArea> inArea(&area);
        QObject::connect(item, &QAction::triggered, &area, [target, inArea] {
            if (!target || !inArea)
                return;
            if (target->isMinimized())
                target->showNormal();
            inArea->setActiveSubWindow(target);
        });
    }
}

} // namespace

void AttachWindowList(QMenu& menu, QMdiArea& area)
{
    QObject::connect(&menu, &QMenu::aboutToShow, &area, [&menu, &area] { FillWindowList(menu, area); });
}
