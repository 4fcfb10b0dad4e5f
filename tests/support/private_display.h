#pragma once

#include <QByteArray>
#include <QProcess>

namespace quillon::test {

// An X server of the test's own (Xvfb), so what a program reads of the display (the window
// titles of its running check) is only what the test puts there. Stopped when it goes.
class PrivateDisplay
{
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when no server could be started (Xvfb is not installed).
    QByteArray name() const { return m_name; }

private:
    QProcess m_server;
    QByteArray m_name;
};

} // namespace quillon::test
