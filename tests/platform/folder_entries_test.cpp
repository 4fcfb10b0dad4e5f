#include "platform/folder_entries.h"

#include "platform/file_system.h"

#include "support/test_env.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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

namespace {

// Waits until the folder's last change lies far enough back for its names to be kept.
void letSettle(const QString& folder)
{
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    const qint64 changed = std::max<qint64>(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    while (QDateTime::currentSecsSinceEpoch() < changed + 3)
        QThread::msleep(100);
}

QString keptFile()
{
    return qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/quillon/folder-names");
}

} // namespace

// A big folder's names are read again from what was kept of them while the folder is as it was;
// a change to the folder reads it afresh, and a damaged or foreign file of kept names is
// passed over.
TEST(FolderEntries, ABigFolderIsReadFromItsKeptNamesUntilItChanges)
{
    QFile::remove(keptFile());
    TempFolder dir;
    for (int i = 0; i < 4200; ++i)
        dir.write(QStringLiteral("game %1.bin").arg(i, 4, 10, QLatin1Char('0')), "x");
    // Read at once, the folder's times are too close to the reading: nothing is kept.
    const QStringList direct = regularFiles(dir.path());
    ASSERT_EQ(direct.size(), 4200);
    EXPECT_FALSE(QFileInfo::exists(keptFile()));

    letSettle(dir.path());
    EXPECT_EQ(regularFiles(dir.path()), direct);
    ASSERT_TRUE(QFileInfo::exists(keptFile()));
    // A name changed in the kept file, byte for byte: the next read is served from there.
    QFile kept(keptFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    QByteArray bytes = kept.readAll();
    const qsizetype at = bytes.lastIndexOf("game ");
    ASSERT_GT(at, 0);
    bytes.replace(at, 5, "GAME ");
    kept.seek(0);
    kept.write(bytes);
    kept.close();
    const QStringList served = regularFiles(dir.path());
    EXPECT_EQ(served.size(), direct.size());
    EXPECT_EQ(served.filter(QStringLiteral("GAME ")).size(), 1);

    // Any entry made in the folder moves its times on.
    dir.write(QStringLiteral("new.bin"), "x");
    const QStringList fresh = regularFiles(dir.path());
    EXPECT_EQ(fresh.size(), direct.size() + 1);
    EXPECT_TRUE(fresh.filter(QStringLiteral("GAME ")).isEmpty());

    // A file of kept names cut short is passed over, as is one of another folder.
    letSettle(dir.path());
    regularFiles(dir.path());
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    ASSERT_TRUE(kept.resize(kept.size() - 3));
    kept.close();
    EXPECT_EQ(regularFiles(dir.path()).size(), direct.size() + 1);
    TempFolder other;
    other.write(QStringLiteral("other.bin"), "x");
    EXPECT_EQ(regularFiles(other.path()), QStringList({"other.bin"}));
}

// Links may change what they stand for without the folder: a folder holding one is not kept.
TEST(FolderEntries, AFolderWithLinksIsNotKept)
{
    QFile::remove(keptFile());
    TempFolder dir;
    for (int i = 0; i < 4200; ++i)
        dir.write(QStringLiteral("game %1.bin").arg(i), "x");
    QFile::link(dir.file(QStringLiteral("game 1.bin")), dir.file(QStringLiteral("link.bin")));
    letSettle(dir.path());
    EXPECT_EQ(regularFiles(dir.path()).size(), 4201);
    EXPECT_FALSE(QFileInfo::exists(keptFile()));
}
