#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Menu commands chosen as a user chooses them: through the window's own menus, opening each menu
// on the way, and only when the item is there to be chosen.
namespace quillon::test {

namespace detail {

// The menus from the top down to the item named name (a menu's own item counts as the menu).
inline bool pathTo(const QList<QAction*>& actions, const QString& name, QList<QMenu*>& menus,
                   QAction*& item)
{
    for (QAction* action : actions) {
        QMenu* menu = action->menu();
        if (action->objectName() == name || (menu && menu->objectName() == name)) {
            item = action;
            return true;
        }
        if (!menu)
            continue;
        menus.append(menu);
        if (pathTo(menu->actions(), name, menus, item))
            return true;
        menus.removeLast();
    }
    return false;
}

inline QMenuBar* menuBarOf(QWidget& window)
{
    for (QMenuBar* bar : window.findChildren<QMenuBar*>())
        if (bar->window() == &window)
            return bar;
    return nullptr;
}

inline ::testing::AssertionResult usable(const QAction* action, const QString& what)
{
    if (!action->isVisible())
        return ::testing::AssertionFailure() << what.toStdString() << " is not visible";
    if (!action->isEnabled())
        return ::testing::AssertionFailure() << what.toStdString() << " is disabled";
    return ::testing::AssertionSuccess();
}

// Opens the menus down to name, each as it drops down (its handlers run); fails where a menu on
// the way cannot be opened. item is the item named name.
inline ::testing::AssertionResult openPath(QWidget& window, const QString& name, QAction*& item,
                                           bool openItsMenu)
{
    QMenuBar* bar = menuBarOf(window);
    QList<QMenu*> menus;
    item = nullptr;
    if (!bar || !pathTo(bar->actions(), name, menus, item))
        return ::testing::AssertionFailure()
               << name.toStdString() << " is in none of the window's menus";
    if (!bar->isEnabled())
        return ::testing::AssertionFailure() << "the menu bar is disabled";
    if (openItsMenu && item->menu())
        menus.append(item->menu());
    for (QMenu* menu : menus) {
        if (const auto open = usable(menu->menuAction(), menu->objectName()); !open)
            return open;
        emit menu->aboutToShow();
    }
    return ::testing::AssertionSuccess();
}

} // namespace detail

// Opens the menus down to the menu (or item) name, as a user who drops them down.
inline ::testing::AssertionResult openMenu(QWidget& window, const QString& name)
{
    QAction* item = nullptr;
    return detail::openPath(window, name, item, true);
}

// Chooses the menu item name of window: opens every menu above it, runs whileOpen (what
// happens while the menu is open), and then chooses the item, which must be visible and
// enabled at that moment.
inline ::testing::AssertionResult triggerAction(QWidget& window, const QString& name,
                                                const std::function<void()>& whileOpen = {})
{
    QAction* item = nullptr;
    if (const auto open = detail::openPath(window, name, item, false); !open)
        return open;
    if (whileOpen)
        whileOpen();
    if (const auto choose = detail::usable(item, name); !choose)
        return choose;
    item->trigger();
    return ::testing::AssertionSuccess();
}

} // namespace quillon::test
