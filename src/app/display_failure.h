#pragma once

#include <QString>
#include <QStringList>

namespace quillon::app {

// While it lives, the toolkit's failure to open a display (its fatal message while the
// application object is made) ends the program with the notice lines and then one line saying
// that no display could be opened, on standard error, and exit code 1, where the toolkit would
// abort. The toolkit's other messages of that time are held back and passed on when it goes.
class DisplayFailureExit
{
public:
    explicit DisplayFailureExit(const QStringList& noticeLines);
    ~DisplayFailureExit();
    DisplayFailureExit(const DisplayFailureExit&) = delete;
    DisplayFailureExit& operator=(const DisplayFailureExit&) = delete;
};

// The line for a display that cannot be opened, from the display the environment names.
QString noDisplayLine(const QString& x11Display, const QString& waylandDisplay);

} // namespace quillon::app
