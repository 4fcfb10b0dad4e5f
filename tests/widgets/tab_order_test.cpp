#include "widgets/tab_order.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillon::widgets {
namespace {

// The names of the Tab stops after start, following the focus chain once around.
QStringList chainFrom(QWidget* start)
{
    QStringList names{start->objectName()};
    for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            names << w->objectName();
    return names;
}

template <typename W> W* place(QWidget* parent, const char* name, QRect rect)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(rect);
    return w;
}

} // namespace

TEST(TabOrder, FollowsRowsTopToBottomAndLeftToRight)
{
    QWidget form;
    // Made in a scrambled order: the chain must not follow the creation order.
    place<QPushButton>(&form, "cancel", {110, 200, 80, 24});
    auto* frame = place<QFrame>(&form, "", {200, 10, 150, 180});
    place<QLineEdit>(frame, "frameLow", {5, 60, 100, 22});
    place<QLineEdit>(frame, "frameTop", {5, 5, 100, 22});
    place<QPushButton>(&form, "ok", {10, 202, 80, 24}); // two pixels lower, same row
    auto* list = place<QListWidget>(&form, "list", {10, 10, 180, 180});
    place<QLineEdit>(&form, "name", {10, 232, 300, 22});
    place<QPushButton>(&form, "", {10, 260, 10, 10})->setFocusPolicy(Qt::NoFocus);

    orderTabsByPlace(&form);
    EXPECT_EQ(chainFrom(list),
              (QStringList{"list", "frameTop", "frameLow", "ok", "cancel", "name"}));
}

} // namespace quillon::widgets
