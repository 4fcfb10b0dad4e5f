#include "widgets/tab_order.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace quillon::widgets {

namespace {

bool takesTab(const QWidget* widget)
{
    return widget->focusProxy() || (widget->focusPolicy() & Qt::TabFocus);
}

// Qt's compound controls order their own parts.
bool isCompound(const QWidget* widget)
{
    return widget->focusProxy() || qobject_cast<const QAbstractScrollArea*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSlider*>(widget);
}

// The child widgets of parent in reading order: rows led by the highest widget not yet placed.
std::vector<QWidget*> byPlace(const QWidget* parent)
{
    std::vector<QWidget*> rest;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow())
            rest.push_back(child);
    }
    std::stable_sort(rest.begin(), rest.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().top() < b->geometry().top();
    });
    std::vector<QWidget*> ordered;
    while (!rest.empty()) {
        const QRect first = rest.front()->geometry();
        // Same row: it starts within half a height (the smaller one) of the row's top, so a
        // tall list beside a column of buttons does not swallow the column.
        auto inRow = [&first](const QWidget* w) {
            const QRect g = w->geometry();
            return g.top() < first.top() + std::min(first.height(), g.height()) / 2;
        };
        std::vector<QWidget*> row;
        std::vector<QWidget*> later;
        for (QWidget* w : rest)
            (w == rest.front() || inRow(w) ? row : later).push_back(w);
        std::stable_sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) {
            return a->geometry().left() < b->geometry().left();
        });
        ordered.insert(ordered.end(), row.begin(), row.end());
        rest = std::move(later);
    }
    return ordered;
}

void collect(const QWidget* parent, std::vector<QWidget*>& stops)
{
    for (QWidget* child : byPlace(parent)) {
        if (takesTab(child))
            stops.push_back(child);
        if (!isCompound(child))
            collect(child, stops);
    }
}

} // namespace

void orderTabsByPlace(QWidget* root)
{
    if (root->layout())
        root->layout()->activate(); // places the laid-out controls before they are read
    std::vector<QWidget*> stops;
    collect(root, stops);
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

} // namespace quillon::widgets
