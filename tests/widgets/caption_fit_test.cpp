#include "widgets/caption_fit.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillon::widgets {
namespace {

const QString kLong = QStringLiteral("A caption far too long for its place");

QCheckBox* box(QWidget* pane, const QString& caption, QRect place)
{
    auto* b = new QCheckBox(caption, pane);
    b->setGeometry(place);
    return b;
}

// A box grows right up to the control beside it, then left into the free room; never over a
// neighbour, never narrower than its place, never out of its pane.
TEST(CaptionFit, GrowsRightThenLeftWithinItsRoom)
{
    QWidget pane;
    pane.resize(300, 100);
    QCheckBox* fits = box(&pane, QStringLiteral("OK"), QRect(10, 0, 80, 16));
    QCheckBox* grows = box(&pane, QStringLiteral("Enable RDTSC profiling"), QRect(10, 20, 40, 16));
    QCheckBox* squeezed = box(&pane, kLong, QRect(150, 40, 40, 16));
    auto* left = box(&pane, QStringLiteral("x"), QRect(0, 40, 100, 16));
    auto* right = box(&pane, QStringLiteral("y"), QRect(220, 44, 60, 16));
    auto* below = box(&pane, QStringLiteral("z"), QRect(0, 80, 300, 16));
    fitCaptions(&pane);

    EXPECT_EQ(fits->geometry(), QRect(10, 0, 80, 16));
    EXPECT_EQ(grows->pos(), QPoint(10, 20));
    EXPECT_EQ(grows->width(), captionWidth(grows, grows->text()));
    EXPECT_EQ(squeezed->geometry(), QRect(100, 40, 120, 16)) << "between its neighbours";
    for (QWidget* w : {left, right, below})
        EXPECT_FALSE(squeezed->geometry().intersects(w->geometry()));
}

// Labels of one row push along the labels after them; their holder widens in its pane.
TEST(CaptionFit, LabelRowPushesAlongAndWidensItsHolder)
{
    QWidget pane;
    pane.resize(200, 60);
    auto* holder = new QWidget(&pane);
    holder->setGeometry(100, 0, 60, 40);
    auto* first = new QLabel(QStringLiteral("Display every"), holder);
    first->setGeometry(0, 0, 20, 14);
    auto* number = new QLabel(QStringLiteral("0"), holder);
    number->setGeometry(22, 0, 16, 14);
    setShownCaptions(number, {QStringLiteral("10")});
    auto* last = new QLabel(QStringLiteral("th frame"), holder);
    last->setGeometry(40, 0, 20, 14);
    fitCaptions(&pane);

    EXPECT_GE(first->width(), captionWidth(first, first->text()));
    EXPECT_GT(number->x(), first->geometry().right());
    EXPECT_GE(number->width(), captionWidth(number, QStringLiteral("10")));
    EXPECT_GT(last->x(), number->geometry().right());
    EXPECT_GE(last->width(), captionWidth(last, last->text()));
    EXPECT_EQ(holder->geometry().right(), 199) << "grown right to the pane's edge";
    EXPECT_GE(holder->width(), last->geometry().right() + 1) << "grown left for the rest";
}

} // namespace
} // namespace quillon::widgets
