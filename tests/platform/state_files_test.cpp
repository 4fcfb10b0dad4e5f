#include "platform/state_files.h"

#include "support/test_env.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

using quillon::test::TempFolder;

const QByteArray kMagic = "TEST RECORD 1\n";

struct Fields
{
    quint8 kind = 0;
    QStringList names;
};

QByteArray encoded(const Fields& f)
{
    return encodeRecord(kMagic, [&](QDataStream& s) {
        s << f.kind;
        writeStrings(s, f.names);
    });
}

// Kinds above 1 are refused, as a reader refuses a value no record holds.
RecordFields readerInto(Fields& f)
{
    return [&f](QDataStream& s) {
        s >> f.kind;
        if (f.kind > 1)
            s.setStatus(QDataStream::ReadCorruptData);
        readStrings(s, f.names);
    };
}

bool decoded(const QByteArray& bytes, Fields& f, RecordTail tail = RecordTail::Anything)
{
    return decodeRecord(bytes, kMagic, readerInto(f), tail);
}

// The layout stored files keep: the magic line, the fields in Qt 6.0's stream format, and the
// magic line again as a byte string.
TEST(RecordFiles, LayoutIsMagicFieldsAndMagicAgain)
{
    const QByteArray bytes = encoded({1, {"a"}});
    const QByteArray expected = kMagic +
                                QByteArray::fromHex("01"
                                                    "00000001"
                                                    "00000002"
                                                    "0061") +
                                QByteArray::fromHex("0000000e") + kMagic;
    EXPECT_EQ(bytes, expected);
    Fields back;
    ASSERT_TRUE(decoded(bytes, back));
    EXPECT_EQ(back.kind, 1);
    EXPECT_EQ(back.names, QStringList{"a"});
}

// Anything but a whole record is refused: every part cut short, another magic, a refused value,
// a count the bytes cannot fill, and bytes after the end marker where the format allows none.
TEST(RecordFiles, OnlyAWholeRecordIsRead)
{
    const QByteArray whole = encoded({0, {"first", "second"}});
    Fields f;
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(decoded(whole.left(n), f)) << n;

    QByteArray otherMagic = whole;
    otherMagic[0] = 'X';
    QByteArray hugeCount = whole;
    hugeCount.replace(kMagic.size() + 1, 4, QByteArray::fromHex("fffffff0"));
    const QByteArray refused = encoded({2, {}});
    for (const QByteArray& bytes : {otherMagic, hugeCount, refused})
        EXPECT_FALSE(decoded(bytes, f));

    const QByteArray tail = whole + "x";
    EXPECT_TRUE(decoded(tail, f, RecordTail::Anything));
    EXPECT_FALSE(decoded(tail, f, RecordTail::Nothing));
    EXPECT_TRUE(decoded(whole, f, RecordTail::Nothing));
}

TEST(RecordFiles, AFileIsWholeMissingUnreadableOrDamaged)
{
    TempFolder dir;
    const QString path = dir.file("a.record");
    Fields f;
    QString error;
    EXPECT_EQ(readRecordFile(path, kMagic, readerInto(f), &error), RecordRead::Missing);
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(replaceSynced(path, encoded({1, {"x"}})));
    EXPECT_FALSE(QFileInfo::exists(replacementPathOf(path)));
    EXPECT_EQ(readRecordFile(path, kMagic, readerInto(f)), RecordRead::Whole);
    EXPECT_EQ(f.names, QStringList{"x"});

    quillon::test::writeFile(path, encoded({1, {"x"}}).chopped(1));
    EXPECT_EQ(readRecordFile(path, kMagic, readerInto(f)), RecordRead::Damaged);

    // A folder cannot be read, whoever asks (root included).
    QDir().mkpath(dir.file("folder.record"));
    error.clear();
    EXPECT_EQ(readRecordFile(dir.file("folder.record"), kMagic, readerInto(f), &error),
              RecordRead::Unreadable);
    EXPECT_FALSE(error.isEmpty());
}

// A replacement written under a name of the caller's own leaves nothing there, whether it
// succeeds or fails; a failure leaves the old file and says why.
TEST(RecordFiles, AReplacementUnderItsOwnNameLeavesNothingBehind)
{
    TempFolder dir;
    const QString path = dir.write("a.record", "old");
    const QString part = dir.file(".a.1.part");
    ASSERT_TRUE(replaceSynced(path, "new", nullptr, part));
    EXPECT_EQ(quillon::test::readFile(path), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(part));

    QString error;
    EXPECT_FALSE(replaceSynced(dir.file("gone/a.record"), "x", &error, dir.file("gone/.a.part")));
    EXPECT_FALSE(error.isEmpty());
    QDir().mkpath(dir.file("taken.record"));
    EXPECT_FALSE(replaceSynced(dir.file("taken.record"), "x", &error, part));
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_EQ(quillon::test::readFile(path), QByteArray("new"));
}

} // namespace
} // namespace quillon::platform
