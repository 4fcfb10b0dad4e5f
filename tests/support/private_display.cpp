/*
 * Runs an Xvfb process for as long as the object lives: the constructor starts it and reads the
 * display number from its standard output, and the destructor stops it. If Xvfb is missing, exits
 * early or sends no number within 30 s, the name stays empty.
 */
#include "support/private_display.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace quillon::test {

PrivateDisplay::PrivateDisplay()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // The server picks a free display and writes its number, once it accepts clients.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(xvfb,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    // The newline marks the number as complete, so one that arrives in pieces is not taken too
    // early.
    while (!out.contains('\n') && m_server.state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        m_server.waitForReadyRead(100);
        out += m_server.readAllStandardOutput();
    }
    // Output of "7\n" gives the name ":7".
    if (out.contains('\n'))
        m_name = ':' + out.trimmed();
}

PrivateDisplay::~PrivateDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

} // namespace quillon::test
