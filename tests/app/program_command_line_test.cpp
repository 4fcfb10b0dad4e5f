// The real program's command line: what it answers before any window exists.
#include "sessions/launch_standins.h"
#include "support/private_display.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace quillon::browser {
namespace {

struct Outcome
{
    bool ended = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program in folder with no display at all, unless env says otherwise.
Outcome run(const QStringList& args, const QString& folder,
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder);
    program.start(quillon::test::binaryFolder() + QStringLiteral("/quillon"), args);
    Outcome outcome;
    // Time enough for a loaded machine; a program that hangs still fails.
    outcome.ended = program.waitForFinished(60000);
    if (!outcome.ended) {
        program.kill();
        program.waitForFinished(5000);
        return outcome;
    }
    outcome.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    outcome.out = program.readAllStandardOutput();
    outcome.err = program.readAllStandardError();
    return outcome;
}

QProcessEnvironment noDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

} // namespace

TEST(ProgramCommandLine, HelpVersionAndUnknownOptionsNeedNoDisplay)
{
    struct Case
    {
        QStringList args;
        int exitCode;
        const char* out; // expected at the start of standard output ("" = nothing written)
        const char* err; // expected at the start of standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: quillon [options] [image]\n", ""},
        {{"-h"}, 0, "Usage: quillon [options] [image]\n", ""},
        {{"--version"}, 0, "Quillon 1.0.0\n", ""},
        {{"-v"}, 0, "Quillon 1.0.0\n", ""},
        {{"some", "--help"}, 0, "Usage: quillon", ""},
        {{"--bogus"},
         2,
         "",
         "quillon: unknown option '--bogus'\nUsage: quillon [options] [image]\n"},
        {{"-x", "--help"}, 2, "", "quillon: unknown option '-x'\n"},
        {{"-x", "--", "--help"}, 2, "", "quillon: unknown option '-x'\n"},
    };
    quillon::test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Outcome outcome = run(c.args, folder.path(), noDisplay());
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.out.startsWith(c.out)) << outcome.out.toStdString();
        EXPECT_EQ(outcome.out.isEmpty(), *c.out == '\0');
        EXPECT_TRUE(outcome.err.startsWith(c.err)) << outcome.err.toStdString();
        EXPECT_EQ(outcome.err.isEmpty(), *c.err == '\0');
    }
    const Outcome help = run({QStringLiteral("--help")}, folder.path(), noDisplay());
    EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
}

// Without any display the program says so on one line, after the line for a path that names
// no file (as the window would have said), and ends with 1: never an abort. After "--" every
// word is the path's.
TEST(ProgramCommandLine, WithoutADisplayOneLineSaysSoAndTheCodeIsOne)
{
    quillon::test::TempFolder folder;
    const QString image =
        folder.write(QStringLiteral("game.bin"), sessions::test::romImage(0x4000));
    folder.write(QStringLiteral("-x.bin"), sessions::test::romImage(0x4000));
    const QByteArray noFile = "quillon: The specified ROM doesn't exist!\n";
    const QByteArray noDisplayLine = "quillon: no display to open (DISPLAY is not set)\n";
    const struct
    {
        QStringList args;
        QByteArray err;
    } cases[] = {
        {{}, noDisplayLine},
        {{image}, noDisplayLine},
        {{QStringLiteral("/no/such/file")}, noFile + noDisplayLine},
        {{folder.path()}, noFile + noDisplayLine},
        {{QStringLiteral("--"), QStringLiteral("--help")}, noFile + noDisplayLine},
        {{QStringLiteral("--"), image}, noDisplayLine},
        {{QStringLiteral("-x.bin")}, noDisplayLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Outcome outcome = run(c.args, folder.path(), noDisplay());
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.exitCode, 1) << "exits normally with 1";
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_TRUE(outcome.out.isEmpty());
    }
    QProcessEnvironment unknown = noDisplay();
    unknown.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4711"));
    const Outcome outcome = run({image}, folder.path(), unknown);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "quillon: cannot open the display \":4711\"\n");
}

// After "--", which ends the options, a word that begins with "-" is the image to launch.
TEST(ProgramCommandLine, AFileNamedLikeAnOptionIsLaunched)
{
    quillon::test::TempFolder emus, roms;
    // A name that the running check takes for no emulator, whatever other tests run.
    const QString emulator = emus.file("launcher.exe");
    ASSERT_TRUE(quillon::test::writeScript(emulator, sessions::test::kStandInScript));
    services::SaveSetting(sessions::kSectionSettings, QStringLiteral("Genem"), emulator);
    const QString image = roms.write("-odd.bin", sessions::test::romImage(0x4000));

    quillon::test::TempFolder log;
    // The program's running check reads the window titles of its display, one of the test's
    // own: emulators that other programs of the machine run are not its business.
    const quillon::test::PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no Xvfb to give the program a display of its own";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
    env.insert(QStringLiteral("STANDIN_LOG"), log.path());
    const Outcome outcome =
        run({QStringLiteral("--"), QStringLiteral("-odd.bin")}, roms.path(), env);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QByteArray argv = log.read(QStringLiteral("launcher.exe/argv"));
    EXPECT_TRUE(argv.startsWith(image.toLocal8Bit() + '\0')) << argv.toStdString();
    services::DeleteSetting(sessions::kSectionSettings, QStringLiteral("Genem"));
}

} // namespace quillon::browser
