#include "support/fault_injection.h"
#include "support/test_env.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quillon::test;

namespace {

// Runs a shell line under the fault and answers its exit status (-1 when it was killed).
int runUnder(const Fault& fault, const QString& line, const QString& fired)
{
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    addFault(env, fault, fired);
    sh.setProcessEnvironment(env);
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
    if (!sh.waitForFinished(30000))
        return -2;
    return sh.exitStatus() == QProcess::CrashExit ? -1 : sh.exitCode();
}

} // namespace

// The fault library is what the fault sweeps of the program rest on: the planned call fails or
// kills, the others go through, and the fired mark tells a sweep where the calls end.
TEST(FaultLibrary, FailsOrKillsThePlannedCallOnly)
{
    TempFolder dir;
    const QString fired = dir.file(QStringLiteral("fired"));
    const QString target = dir.file(QStringLiteral("target"));
    const QString other = dir.file(QStringLiteral("other"));
    const QString line =
        QStringLiteral("printf one > '%1' && printf two > '%2' && printf 3 >> '%2'")
            .arg(other, target);

    struct Case
    {
        int nth;
        const char* action;
        int status; // 0 success, 1 failure, -1 killed
        QByteArray target;
        bool fired;
    };
    const Case cases[] = {
        {1, "EIO", 1, "", true},       // the first write into target fails
        {2, "ENOSPC", 1, "two", true}, // the append fails
        {3, "EIO", 0, "two3", false},  // past the last call: nothing happens
        {1, "KILL", -1, "", true},     // killed before the write
        {1, "KILLAFTER", -1, "two", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.nth).arg(QLatin1String(c.action)).toStdString());
        QFile::remove(fired);
        QFile::remove(target);
        const int status = runUnder(
            {QStringLiteral("write"), c.nth, QLatin1String(c.action), QStringLiteral("/target")},
            line, fired);
        EXPECT_EQ(status < 0 ? -1 : (status == 0 ? 0 : 1), c.status);
        EXPECT_EQ(readFile(target), c.target);
        EXPECT_EQ(QFile::exists(fired), c.fired);
        EXPECT_EQ(readFile(other), QByteArray("one"));
    }
}

TEST(FaultLibrary, FailsPathCalls)
{
    TempFolder dir;
    const QString fired = dir.file(QStringLiteral("fired"));
    const QString from = dir.write(QStringLiteral("from"), "x");
    const QString to = dir.file(QStringLiteral("to"));
    EXPECT_NE(
        runUnder({QStringLiteral("rename"), 1, QStringLiteral("EIO"), QStringLiteral("/from")},
                 QStringLiteral("mv '%1' '%2'").arg(from, to), fired),
        0);
    EXPECT_TRUE(QFile::exists(from));
    EXPECT_FALSE(QFile::exists(to));
}
