/*
 * Checks the path helpers in three groups: what exists on disk, how path text is split and joined,
 * and which file names survive the trip from bytes to text. The first group needs real files,
 * links and a FIFO, while the other two work on names that need not exist.
 */
#include "platform/file_system.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillon::platform;
using quillon::test::TempFolder;

TEST(FileSystem, FileOrDirExists)
{
    TempFolder dir;
    const QString file = dir.write("game.bin", "x");
    QDir(dir.path()).mkdir("sub");
    const QString sub = dir.file("sub");
    EXPECT_TRUE(FileOrDirExists(file, true));
    EXPECT_FALSE(FileOrDirExists(file, false));
    EXPECT_TRUE(FileOrDirExists(sub, false));
    EXPECT_FALSE(FileOrDirExists(sub, true));
    EXPECT_TRUE(FileOrDirExists("/", false));
    EXPECT_FALSE(FileOrDirExists("", true));
    EXPECT_FALSE(FileOrDirExists("", false));
    EXPECT_FALSE(FileOrDirExists(dir.file("none"), true));
    // Blanks around the path are ignored, so text with stray spaces still finds its file.
    EXPECT_TRUE(FileOrDirExists("  " + file + " ", true));

    // Links are followed; a dangling link and a FIFO are neither file nor folder.
    QFile::link(file, dir.file("link"));
    QFile::link(dir.file("gone"), dir.file("dangling"));
    ::mkfifo(QFile::encodeName(dir.file("fifo")).constData(), 0600);
    EXPECT_TRUE(FileOrDirExists(dir.file("link"), true));
    EXPECT_FALSE(FileOrDirExists(dir.file("dangling"), true));
    EXPECT_FALSE(FileOrDirExists(dir.file("fifo"), true));
    EXPECT_FALSE(FileOrDirExists(dir.file("fifo"), false));
}

// The split falls at the last slash, so "/roms/" gives the folder "/roms" and an empty name. The
// root keeps its slash, since dropping it would leave an empty path.
TEST(FileSystem, PathPieces)
{
    EXPECT_EQ(folderOf("/roms/game.bin"), QString("/roms"));
    EXPECT_EQ(folderOf("/game.bin"), QString("/"));
    EXPECT_EQ(folderOf("game.bin"), QString());
    EXPECT_EQ(folderOf("/roms/"), QString("/roms"));
    EXPECT_EQ(fileNameOf("/roms/game.bin"), QString("game.bin"));
    // A backslash is an ordinary character in a file name here, not a separator.
    EXPECT_EQ(fileNameOf("a\\b.bin"), QString("a\\b.bin"));
    EXPECT_EQ(fileNameOf("/roms/"), QString());
    EXPECT_EQ(withTrailingSep("/roms"), QString("/roms/"));
    EXPECT_EQ(withTrailingSep("/roms/"), QString("/roms/"));
    EXPECT_EQ(withTrailingSep("/"), QString("/"));
    // Empty stays empty instead of becoming "/", so joining an empty folder with "a.bin" stays
    // relative.
    EXPECT_EQ(withTrailingSep(""), QString());
    EXPECT_EQ(joinPath("/roms", "a.bin"), QString("/roms/a.bin"));
    EXPECT_EQ(joinPath("/", "a.bin"), QString("/a.bin"));
    EXPECT_EQ(joinPath("", "a.bin"), QString("a.bin"));
}

TEST(FileSystem, NamesThatTextCannotHold)
{
    struct Case
    {
        QByteArray name;
        bool survives;
    };
    const Case cases[] = {
        {"game.bin", true},
        {"jogo \xc3\xa7.bin", true},    // valid UTF-8
        {"game\xef\xbf\xbd.bin", true}, // U+FFFD spelled out: a name of its own
        {"game\xff.bin", false},
        {"game\xc3.bin", false}, // cut sequence
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameSurvivesText(c.name), c.survives) << c.name.toHex().constData();
        // The text of a name that does not survive holds U+FFFD, so it is refused.
        const QString text = QFile::decodeName(c.name);
        // Checked in one direction only: the name that spells out U+FFFD survives, yet its text
        // holds that character too, so the text alone cannot tell the two kinds apart.
        if (!c.survives) {
            EXPECT_TRUE(textMayMissItsFile(text));
        }
    }
    EXPECT_FALSE(textMayMissItsFile(QStringLiteral("/roms/game.bin")));
}
