// The program installed into a prefix of its own runs from there with its own files.
#include "app/program_icon.h"
#include "platform/file_association.h"
#include "platform/install_layout.h"
#include "services/file_types.h"
#include "sessions/launch_standins.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace quillon::browser {
namespace {

// The kernel lists the files mapped into a process by full path in its maps file, so the module's
// path appears there once the program has loaded it. For a process that has ended the answer is
// false, so the caller can poll at any time.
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
    // cmake --install copies what is already built and builds nothing itself. --prefix replaces
    // the configured prefix, so the files land in the temporary folder.
    install.start(QStringLiteral(QUILLON_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QUILLON_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString bin = prefix.file("bin");
    const QString program = bin + QStringLiteral("/quillon");
    const QString module = prefix.file("lib/quillon/libquillon-unzip.so");
    for (const QString& file : {program, module, prefix.file("share/doc/quillon/quillon.rtf"),
                                prefix.file("share/doc/quillon/quillon.html")})
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    const QByteArray entry =
        quillon::test::readFile(prefix.file("share/applications/quillon.desktop"));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The newlines on both sides make each match a whole line: Icon=quillon-dev would not pass for
    // Icon=quillon.
    for (const char* line : {"\nType=Application\n", "\nExec=quillon %f\n", "\nIcon=quillon\n"})
        EXPECT_TRUE(entry.contains(line)) << line;
    // The icon at every size it is drawn at, and scalable.
    for (const int size : app::kProgramIconSizes) {
        const QString icon =
            prefix.file(QStringLiteral("share/icons/hicolor/%1x%1/apps/quillon.png").arg(size));
        // A missing or unreadable file gives a null QImage of size 0x0, so this check also covers
        // that the icon is there.
        EXPECT_EQ(QImage(icon).size(), QSize(size, size)) << size;
    }
    EXPECT_EQ(QImage(prefix.file("share/icons/hicolor/scalable/apps/quillon.svg")).size(),
              QSize(256, 256));

    // The image types are the desktop's from the start: the package is the one "Register file
    // types" writes for every type, and the entry opens each of them.
    QList<platform::FileTypeAssociation> types;
    // Built in menu order with a semicolon after each type, the last included. The entry must hold
    // exactly this line, so a different order or an extra type fails too.
    QString mimeTypes;
    for (const services::FileTypeMenuItem& item : services::FileTypeMenuItems()) {
        types.append({item.extension, item.className});
        mimeTypes += platform::mimeTypeForExtension(item.extension) + QLatin1Char(';');
    }
    EXPECT_EQ(quillon::test::readFile(prefix.file("share/mime/packages/quillon.xml")),
              platform::mimePackage(types));
    EXPECT_TRUE(entry.contains("\nMimeType=" + mimeTypes.toUtf8() + "\n")) << entry.toStdString();
    // This tool makes the cache, so on a machine without it there is nothing to check.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(prefix.file("share/mime/mime.cache")))
            << "the install updates the prefix's MIME database";
    }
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
    // The program started below inherits this process's environment and so reads the same
    // settings. The value must be stored before that start.
    services::SaveSetting(sessions::kSectionSettings, QStringLiteral("Genem"), emulator);
    QProcess running;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    running.setProcessEnvironment(env);
    running.start(program, {});
    ASSERT_TRUE(running.waitForStarted(15000));
    QDeadlineTimer deadline(15000);
    // The module may be loaded some time after the process starts, so this polls every 50 ms. An
    // early exit of the program also ends the loop, rather than using up the 15 seconds.
    while (!mapsModule(running.processId(), module) && !deadline.hasExpired() &&
           running.state() == QProcess::Running)
        QThread::msleep(50);
    EXPECT_TRUE(mapsModule(running.processId(), module));
    // terminate sends SIGTERM. Unhandled, it would end the process by signal and give CrashExit,
    // so NormalExit with code 0 below shows that the program caught it and left by its own path.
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
