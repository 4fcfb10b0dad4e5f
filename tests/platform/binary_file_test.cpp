/*
 * Exercises positioned reading and writing of binary files, and the replacement of a whole file in
 * one step. Positions count from 1. Reads past the end are filled with zero bytes instead of
 * failing, while writes and opens report failure through their result. Each test works in its own
 * temporary folder and compares the file on disk with what the object reports.
 */
#include "platform/binary_file.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillon::platform;
using quillon::test::TempFolder;

TEST(BinaryFile, PositionedReadsPadPastTheEnd)
{
    TempFolder dir;
    const QString path = dir.write("a.bin", "hello");
    BinaryFile file(path, BinaryFile::Mode::Read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_FALSE(file.isWritable());
    EXPECT_EQ(file.length(), 5);
    EXPECT_EQ(file.read(2, 3), QByteArray("ell"));
    // Bytes 4 and 5 are \"lo\"; the other two asked for lie past the end and come back as zeros,
    // so the result has the requested length.
    EXPECT_EQ(file.read(4, 4), QByteArray("lo\0\0", 4));
    EXPECT_EQ(file.read(100, 2), QByteArray(2, '\0'));
    EXPECT_EQ(file.read(1, 0), QByteArray());
    EXPECT_EQ(file.read(0, 2), QByteArray(2, '\0'));
    char buf[8];
    // Unlike read, readInto returns how many bytes the file really had: from position 3 of 5 that
    // is 3, although 8 were asked for.
    EXPECT_EQ(file.readInto(3, buf, 8), 3);
    EXPECT_FALSE(file.write(1, QByteArray("x")));
    EXPECT_EQ(dir.read("a.bin"), QByteArray("hello"));
}

TEST(BinaryFile, ModesNeverCreateOrTruncateByAccident)
{
    TempFolder dir;
    BinaryFile file;
    EXPECT_FALSE(file.open(dir.file("missing"), BinaryFile::Mode::ReadWrite));
    EXPECT_FALSE(QFile::exists(dir.file("missing")));
    EXPECT_FALSE(file.open(dir.file("missing"), BinaryFile::Mode::Read));
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_FALSE(file.open(dir.path(), BinaryFile::Mode::Read));

    const QString path = dir.write("b.bin", "abc");
    // CreateNew refuses an existing file, and ReadWrite opens one without emptying it.
    EXPECT_FALSE(file.open(path, BinaryFile::Mode::CreateNew));
    ASSERT_TRUE(file.open(path, BinaryFile::Mode::ReadWrite));
    EXPECT_EQ(file.length(), 3);
    EXPECT_EQ(dir.read("b.bin"), QByteArray("abc"));

    ASSERT_TRUE(file.open(dir.file("new.bin"), BinaryFile::Mode::CreateNew));
    EXPECT_TRUE(file.isWritable());
    EXPECT_EQ(file.length(), 0);
}

TEST(BinaryFile, WritesInPlaceAndPastTheEnd)
{
    TempFolder dir;
    const QString path = dir.write("c.bin", "abcdef");
    BinaryFile file(path, BinaryFile::Mode::ReadWrite);
    ASSERT_TRUE(file.write(2, QByteArray("XY")));
    // The file ends at 6, so writing at 9 fills positions 7 and 8 with zeros and makes the length
    // 9.
    ASSERT_TRUE(file.write(9, QByteArray("Z")));
    EXPECT_EQ(file.length(), 9);
    EXPECT_EQ(dir.read("c.bin"), QByteArray("aXYdef\0\0Z", 9));
    EXPECT_FALSE(file.write(0, QByteArray("q")));
    ASSERT_TRUE(file.truncate(3));
    EXPECT_EQ(dir.read("c.bin"), QByteArray("aXY"));
}

TEST(BinaryFile, ReopenAndMove)
{
    TempFolder dir;
    const QString one = dir.write("1", "one");
    const QString two = dir.write("2", "two");
    BinaryFile file(one, BinaryFile::Mode::ReadWrite);
    ASSERT_TRUE(file.reopen(two, BinaryFile::Mode::Read));
    EXPECT_EQ(file.path(), two);
    EXPECT_EQ(file.read(1, 3), QByteArray("two"));
    // A failed reopen doesn't fall back to the previous file: the object ends up closed, reads
    // give zeros and the length is 0.
    EXPECT_FALSE(file.reopen(dir.file("none"), BinaryFile::Mode::Read));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.read(1, 2), QByteArray(2, '\0'));
    EXPECT_EQ(file.length(), 0);

    BinaryFile a(one, BinaryFile::Mode::Read);
    BinaryFile b(std::move(a));
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(b.read(1, 3), QByteArray("one"));
    a = std::move(b);
    EXPECT_EQ(a.read(1, 3), QByteArray("one"));
}

TEST(BinaryFile, ReplacingFileCommitsOrLeavesTheTargetAlone)
{
    TempFolder dir;
    const QString target = dir.write("out.bin", "old");
    {
        // Without a commit, leaving this scope drops the new content. The target keeps its old
        // bytes throughout, and no extra file, hidden ones included, stays in the folder.
        ReplacingFile out(target);
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.file().write(1, QByteArray("new data")));
        EXPECT_EQ(dir.read("out.bin"), QByteArray("old"));
    }
    EXPECT_EQ(dir.read("out.bin"), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The replacement must take over the target's permissions. ReadOther is in the mask below to
    // show that a private file doesn't become readable by others.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    ReplacingFile out(target);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.file().write(1, QByteArray("new")));
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(dir.read("out.bin"), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(target) &
                  (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
