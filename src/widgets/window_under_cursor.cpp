/*
 * Finds the enabled widget under the mouse by climbing from the widget at the cursor, which a
 * replaceable probe may supply.
 */
#include "widgets/window_under_cursor.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace quillon::widgets {

namespace {

std::function<QWidget*()>& probe()
{
    static std::function<QWidget*()> s_probe;
    return s_probe;
}

} // namespace

QWidget* windowUnderCursor()
{
    QWidget* widget = probe() ? probe()() : QApplication::widgetAt(QCursor::pos());
    // Ends in nullptr when no ancestor is enabled.
    while (widget && !widget->isEnabled())
        widget = widget->parentWidget();
    return widget;
}

void setWidgetAtCursorProbe(std::function<QWidget*()> probe_)
{
    probe() = std::move(probe_);
}

} // namespace quillon::widgets
