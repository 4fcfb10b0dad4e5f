// The program installed into a prefix of its own runs from there with its own files.
#include "platform/install_layout.h"
#include "sessions/launch_standins.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QThread>

namespace quillon::browser {
namespace {

bool mapsModule(qint64 pid, const QString& module)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(module.toLocal8Bit());
}

} // namespace

TEST(ProgramInstall, InstalledProgramRunsWithItsOwnFiles)
{
    quillon::test::TempFolder prefix;
    QProcess install;
    install.start(QStringLiteral(QUILLON_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QUILLON_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString bin = prefix.file("bin");
    const QString program = bin + QStringLiteral("/quillon");
    const QString module = prefix.file("lib/quillon/libquillon-unzip.so");
    for (const QString& file : {program, module, prefix.file("share/doc/quillon/quillon.rtf")})
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    const QByteArray entry =
        quillon::test::readFile(prefix.file("share/applications/quillon.desktop"));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    for (const char* line : {"\nType=Application\n", "\nExec=quillon %f\n", "\nIcon=quillon\n"})
        EXPECT_TRUE(entry.contains(line)) << line;
    EXPECT_EQ(QImage(prefix.file("share/icons/hicolor/32x32/apps/quillon.png")).size(),
              QSize(32, 32));
    // The installed program finds its guide in the documentation folder.
    EXPECT_EQ(platform::shippedFile(bin, platform::ShippedKind::Documentation,
                                    QStringLiteral("quillon.rtf")),
              prefix.file("share/doc/quillon/quillon.rtf"));

    QProcess version;
    version.start(program, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(15000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(version.readAllStandardOutput(), "Quillon 1.0.0\n");

    // Started normally it loads the installed unzip module, and a signal ends it cleanly.
    quillon::test::TempFolder emus;
    const QString emulator = emus.file("genem.exe"); // no first-run notice
    ASSERT_TRUE(quillon::test::writeScript(emulator, sessions::test::kStandInScript));
    services::SaveSetting(sessions::kSectionSettings, QStringLiteral("Genem"), emulator);
    QProcess running;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    running.setProcessEnvironment(env);
    running.start(program, {});
    ASSERT_TRUE(running.waitForStarted(15000));
    QDeadlineTimer deadline(15000);
    while (!mapsModule(running.processId(), module) && !deadline.hasExpired() &&
           running.state() == QProcess::Running)
        QThread::msleep(50);
    EXPECT_TRUE(mapsModule(running.processId(), module));
    running.terminate();
    const bool ended = running.waitForFinished(15000);
    if (!ended)
        running.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
    services::DeleteSetting(sessions::kSectionSettings, QStringLiteral("Genem"));
}

} // namespace quillon::browser
