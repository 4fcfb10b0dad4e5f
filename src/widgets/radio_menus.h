#pragma once

#include <QAction>
#include <QActionGroup>
#include <QList>

namespace quillon::widgets {

// Gives each group of menu items the radio-check look: checkable items in an exclusive group,
// captions (and their "&" mnemonics) unchanged. Which item carries the mark is the caller's
// business. Answers the groups, owned by the first item's parent.
QList<QActionGroup*> SetRadioMenus(const QList<QList<QAction*>>& groups);

} // namespace quillon::widgets
