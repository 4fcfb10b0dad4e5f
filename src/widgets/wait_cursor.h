#pragma once

#include <QApplication>

namespace quillon::widgets {

// The hourglass pointer over the program's windows while the object lives, whatever path
// leaves the scope.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace quillon::widgets
