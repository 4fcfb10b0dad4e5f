/*
 * Checks how a command line becomes a running program. The splitting of the text is tested by
 * itself first; after that real scripts are started, and the argv and cwd files they leave behind
 * show which arguments and working folder arrived. The script writes both files beside itself, so
 * a missing argv file proves that nothing ran.
 */
#include "services/program_runner.h"

#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillon::services {
namespace {

using test::readArgs;
using test::readFile;
using test::TempFolder;
using test::writeScript;

TEST(ProgramRunner, SplitsAtTheFirstExeInAnyCase)
{
    struct Case
    {
        const char* line;
        const char* path;
        const char* folder;
        const char* name;
        QStringList args;
    };
    // The cut falls right behind the first .exe, wherever it stands: /emu/a.exe.d/x.exe -calib
    // gives the program /emu/a.exe and leaves .d/x.exe as first argument. Quotes hold a word with
    // spaces together and are dropped. A line without .exe leaves the parts empty.
    const Case cases[] = {
        {"  /emu/GENEM.EXE /roms/a.bin -z80 ",
         "/emu/GENEM.EXE",
         "/emu/",
         "GENEM.EXE",
         {"/roms/a.bin", "-z80"}},
        {"/emu/a.exe.d/x.exe -calib", "/emu/a.exe", "/emu/", "a.exe", {".d/x.exe", "-calib"}},
        {"kgen.exe \"/my roms/b.smd\"", "kgen.exe", "", "kgen.exe", {"/my roms/b.smd"}},
        {"/emu/genem", "", "", "", {}},
    };
    for (const Case& c : cases) {
        const CommandLineParts parts = splitCommandLine(QString::fromUtf8(c.line));
        EXPECT_EQ(parts.programPath, c.path) << c.line;
        EXPECT_EQ(parts.programFolder, c.folder) << c.line;
        EXPECT_EQ(parts.programFileName, c.name) << c.line;
        EXPECT_EQ(parts.arguments, c.args) << c.line;
    }
}

TEST(ProgramRunner, StartsInTheProgramFolderAndAnswersStarted)
{
    TempFolder dir;
    const QString folder = dir.file("emu dir");
    QDir().mkpath(folder);
    ASSERT_TRUE(writeScript(folder + "/x.EXE", test::kRecorderScript)); // exits with 3: still True

    const QString line = folder + "/x.EXE \"/roms/Sonic The Hedgehog (U) [!].bin\"  -frame 3 ";
    EXPECT_TRUE(ExecuteAndWait(line));
    EXPECT_EQ(readArgs(folder + "/argv"),
              (QStringList{"/roms/Sonic The Hedgehog (U) [!].bin", "-frame", "3"}));
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, and the script could then report another spelling of it.
    EXPECT_EQ(
        QFileInfo(QString::fromLocal8Bit(readFile(folder + "/cwd").trimmed())).canonicalFilePath(),
        QFileInfo(folder).canonicalFilePath());
}

TEST(ProgramRunner, AnswersFalseWhenNothingStarts)
{
    TempFolder dir;
    QDir().mkpath(dir.file("a.exe.d"));
    ASSERT_TRUE(writeScript(dir.file("a.exe.d/x.exe"), test::kRecorderScript));
    ASSERT_TRUE(writeScript(dir.file("genem"), test::kRecorderScript));
    // The first line is cut at a.exe, which does not exist, and the second has no .exe at all.
    // Both point at runnable scripts, so it is the splitting that stops them.
    for (const QString& line : {dir.file("a.exe.d/x.exe"), dir.file("genem") + " -x",
                                dir.file("missing.exe"), QString(), QStringLiteral(".exe")})
        EXPECT_FALSE(ExecuteAndWait(line)) << line.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("argv")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("a.exe.d/argv")));
}

TEST(ProgramRunner, ArgumentVectorGoesToTheProgramWordForWord)
{
    TempFolder dir;
    const QString work = dir.file("work dir");
    QDir().mkpath(work);
    ASSERT_TRUE(writeScript(dir.file("emu"), test::kRecorderScript)); // exits with 3
    // Words a shell would split, expand or run stay single arguments.
    const QStringList args{"/my roms/a b.bin", "$(touch x)", "; rm -rf /", "\"x\"", ""};
    // Starts as the opposite of the expected outcome, so the check passes only if the call writes
    // it.
    platform::RunOutcome outcome = platform::RunOutcome::FailedToStart;
    EXPECT_TRUE(ExecuteAndWait(dir.file("emu"), args, work, &outcome));
    EXPECT_EQ(outcome, platform::RunOutcome::Ended);
    EXPECT_EQ(readArgs(dir.file("argv")), args);
    EXPECT_EQ(
        QFileInfo(QString::fromLocal8Bit(readFile(dir.file("cwd")).trimmed())).canonicalFilePath(),
        QFileInfo(work).canonicalFilePath());
    // x would appear in the working folder had a shell run the touch.
    EXPECT_FALSE(QFileInfo::exists(work + "/x"));

    outcome = platform::RunOutcome::Ended;
    EXPECT_FALSE(ExecuteAndWait(dir.file("missing"), {}, work, &outcome));
    EXPECT_EQ(outcome, platform::RunOutcome::FailedToStart);
}

} // namespace
} // namespace quillon::services
