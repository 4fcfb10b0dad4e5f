#include "platform/folder_entries.h"

#include "platform/file_system.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon::platform;
using quillon::test::TempFolder;

namespace {

QStringList regularFiles(const QString& folder)
{
    FolderNames read;
    EXPECT_TRUE(readRegularFiles(folder, read));
    QStringList names;
    for (qsizetype i = 0; i < read.size(); ++i)
        names.append(fileNameText(read.at(i)));
    return names;
}

} // namespace

// The files QDir lists as normal files (no hidden, system or folder entries), in the same
// order: links to files, but no dangling links, links to folders, FIFOs or dot files.
TEST(FolderEntries, RegularFilesAsQDirListsThemInTheSameOrder)
{
    TempFolder dir;
    for (int i = 0; i < 40; ++i)
        dir.write(QStringLiteral("game %1.bin").arg(i), "x");
    dir.write(QStringLiteral(".hidden.bin"), "x");
    dir.write(QStringLiteral("\u00c9clair.smd"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("sub.bin"));
    QFile::link(dir.file(QStringLiteral("game 1.bin")), dir.file(QStringLiteral("link.bin")));
    QFile::link(dir.file(QStringLiteral("gone")), dir.file(QStringLiteral("dangling.bin")));
    QFile::link(dir.file(QStringLiteral("sub.bin")), dir.file(QStringLiteral("folder link")));
    ::mkfifo(QFile::encodeName(dir.file(QStringLiteral("fifo.bin"))).constData(), 0600);
    // A name that is not UTF-8 names no file as text: it is left out.
    const int odd = ::open((QFile::encodeName(dir.path()) + "/odd\xff.bin").constData(),
                           O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(odd, 0);
    ::close(odd);
    const int bad = ::open((QFile::encodeName(dir.path()) + "/bad\xfe\xfd.smd").constData(),
                           O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(bad, 0);
    ::close(bad);
    // A byte order mark at the start is a character of the name.
    const int bom = ::open((QFile::encodeName(dir.path()) + "/\xef\xbb\xbf"
                                                            "bom.bin")
                               .constData(),
                           O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(bom, 0);
    ::close(bom);

    const QStringList names = regularFiles(dir.path());
    EXPECT_EQ(names, QDir(dir.path()).entryList(QDir::Files, QDir::Unsorted));
    EXPECT_TRUE(names.contains(QStringLiteral("\ufeffbom.bin")));
    EXPECT_EQ(names.size(), 43);
    EXPECT_TRUE(names.contains(QStringLiteral("link.bin")));
    EXPECT_FALSE(names.contains(QStringLiteral("dangling.bin")));
}

TEST(FolderEntries, AFolderThatCannotBeReadListsNothing)
{
    TempFolder dir;
    const QString file = dir.write(QStringLiteral("a.bin"), "x");
    FolderNames names;
    EXPECT_FALSE(readRegularFiles(dir.file(QStringLiteral("none")), names));
    EXPECT_FALSE(readRegularFiles(file, names));
    EXPECT_EQ(names.size(), 0);
}

// A folder read ahead is listed as a direct read lists it, once, by the next read of that
// folder; the next read of another folder reads that one and drops it.
TEST(FolderEntries, AReadAheadServesTheNextReadOfItsFolderOnce)
{
    TempFolder dir;
    for (int i = 0; i < 30; ++i)
        dir.write(QStringLiteral("game %1.bin").arg(i), "x");
    TempFolder other;
    other.write(QStringLiteral("other.bin"), "x");
    const QStringList direct = regularFiles(dir.path());
    const auto ahead = [](const QString& folder) {
        readRegularFilesAhead([folder] { return folder; });
    };

    ahead(dir.path());
    EXPECT_EQ(regularFiles(dir.path()), direct);
    dir.write(QStringLiteral("late.bin"), "x");
    EXPECT_EQ(regularFiles(dir.path()).size(), direct.size() + 1);

    ahead(dir.path());
    EXPECT_EQ(regularFiles(other.path()), QStringList({"other.bin"}));
    dir.write(QStringLiteral("later.bin"), "x");
    EXPECT_EQ(regularFiles(dir.path()).size(), direct.size() + 2);

    // A folder that cannot be read fails as a direct read does; no folder reads nothing.
    ahead(dir.file(QStringLiteral("none")));
    FolderNames names;
    EXPECT_FALSE(readRegularFiles(dir.file(QStringLiteral("none")), names));
    EXPECT_EQ(names.size(), 0);
    ahead(QString());
    EXPECT_EQ(regularFiles(other.path()), QStringList({"other.bin"}));
    // One that nobody took is forgotten.
    ahead(dir.path());
    dropReadAhead();
    dir.write(QStringLiteral("last.bin"), "x");
    EXPECT_EQ(regularFiles(dir.path()).size(), direct.size() + 3);
}
