/*
 * Tells the program's own closes from the user's by setting a dynamic property on the window
 * before closing it; nothing here clears that mark again.
 */
#include "platform/close_by_code.h"

#include <QVariant>
#include <QWidget>

namespace quillon::platform {

namespace {

constexpr char kClosingByCode[] = "closingByCode";

} // namespace

void allowCloseByCode(QWidget* window)
{
    if (window)
        window->setProperty(kClosingByCode, true);
}

void closeByCode(QWidget* window)
{
    if (!window)
        return;
    allowCloseByCode(window);
    window->close();
}

bool isClosingByCode(const QWidget* window)
{
    return window && window->property(kClosingByCode).toBool();
}

} // namespace quillon::platform
