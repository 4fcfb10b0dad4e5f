#include "sessions/open_by_path.h"

#include "sessions/launch_standins.h"

#include <QDir>

namespace quillon::sessions::test {
namespace {

using OpenByPathTest = LaunchFixture;

// A relative name is resolved against the current directory, yet an empty pair of quotes gives an
// empty path, not that directory.
TEST_F(OpenByPathTest, PathTextBecomesAnAbsolutePath)
{
    const QString quoted = roms.write("say \"hi\".bin", "x");
    struct Case
    {
        QString text;
        QString path;
    } cases[] = {
        {"\"/roms/a game.bin\"", "/roms/a game.bin"},
        {"/roms/game.bin", "/roms/game.bin"},
        {quoted, quoted}, // quotes that are part of an existing name stay
        {"game.bin", QDir::current().absoluteFilePath("game.bin")},
        {"\"\"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(romPathFromText(c.text), c.path) << c.text.toStdString();
}

TEST_F(OpenByPathTest, QuotedAndBarePathLaunchTheFile)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    // Neighbours that sort before and after game.bin, so taking the first or last name would fail.
    roms.write("a.bin", romImage(0x4000, 3));
    roms.write("z.smd", romImage(0x4000, 4));
    for (const QString& text : {path, '"' + path + '"'}) {
        SCOPED_TRACE(text.toStdString());
        // The record outlives a pass: left here, the first launch's argv would satisfy the check
        // for the quoted text.
        QFile::remove(log.file("genem.exe/argv"));
        window->hide();
        EXPECT_TRUE(OpenAndLaunchRom(*sequence, text));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->Diret(), roms.path());
        EXPECT_EQ(window->selectedEntry(), "game.bin");
        EXPECT_EQ(argvOf("genem.exe").value(0), path);
    }
    EXPECT_EQ(quillon::test::readFile(path), image);
}

TEST_F(OpenByPathTest, TheExactNameWinsOverOneThatDiffersInCase)
{
    roms.write("GAME.bin", romImage(0x4000, 5));
    const QString path = roms.write("game.bin", romImage(0x4000, 6));
    roms.write("Game.bin", romImage(0x4000, 7));
    EXPECT_TRUE(OpenAndLaunchRom(*sequence, path));
    EXPECT_EQ(argvOf("genem.exe").value(0), path);
}

TEST_F(OpenByPathTest, MissingOrUnlistedFilesLaunchNothing)
{
    const QString text = roms.write("notes.txt", "not listed under the ROM filter");
    // An absent file, one the filter hides, an empty path and a folder all end in the same
    // message.
    for (const QString& path : {roms.file("gone.bin"), text, QString("\"\""), roms.path()}) {
        SCOPED_TRACE(path.toStdString());
        dialogs.messages.clear();
        EXPECT_FALSE(OpenAndLaunchRom(*sequence, path));
        EXPECT_EQ(dialogs.lastMessage(), kRomMissingMessage);
    }
    EXPECT_TRUE(argvOf("genem.exe").isEmpty());
    // The file is closed again: it can be opened for writing.
    EXPECT_TRUE(QFile(text).open(QIODevice::ReadWrite));
}

TEST_F(OpenByPathTest, StartWithAPathLaunchesAndEnds)
{
    const QString path = roms.write("game.bin", romImage(0x4000));
    // startUp returns false after a good launch and after a failed one, so lastOpenFailed() has to
    // tell them apart.
    EXPECT_FALSE(window->startUp({path}));
    EXPECT_EQ(argvOf("genem.exe").value(0), path);
    EXPECT_FALSE(sequence->lastOpenFailed());

    EXPECT_FALSE(window->startUp({roms.file("missing.bin")}));
    EXPECT_TRUE(sequence->lastOpenFailed());
    EXPECT_EQ(dialogs.lastMessage(), kRomMissingMessage);
}

} // namespace
} // namespace quillon::sessions::test
