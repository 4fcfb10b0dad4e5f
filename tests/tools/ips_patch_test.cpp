#include "tools/ips_patch.h"

#include "cart/image_builders.h"

#include <gtest/gtest.h>

namespace quillon::tools {
namespace {

QByteArray record(qint64 offset, const QByteArray& data)
{
    QByteArray r;
    r.append(char(offset >> 16)).append(char(offset >> 8)).append(char(offset));
    r.append(char(data.size() >> 8)).append(char(data.size()));
    return r + data;
}

QByteArray patchOf(const QByteArray& records, const QByteArray& end = "EOF")
{
    return "PATCH" + records + end;
}

// The changed image the patch makes out of unchanged.
QByteArray applied(const QByteArray& unchanged, const QByteArray& patch)
{
    const IpsReadResult r = ReadIpsPatch(patch);
    EXPECT_TRUE(r.ok());
    QByteArray out = unchanged;
    applyIpsRecords(out, r.records);
    return out;
}

TEST(IpsCreate, RecordsAreTheRunsOfDifferingBytes)
{
    const QByteArray base = test::plainImage(40000);
    auto changedAt = [&](std::initializer_list<qint64> offsets) {
        QByteArray c = base;
        for (qint64 o : offsets)
            c[o] = char(~c.at(o));
        return c;
    };
    const struct
    {
        const char* what;
        QByteArray changed;
        QByteArray records;
    } cases[] = {
        {"identical", base, ""},
        {"last byte", changedAt({39999}), record(39999, changedAt({39999}).right(1))},
        {"first byte", changedAt({0}), record(0, changedAt({0}).left(1))},
        {"two runs one byte apart", changedAt({10, 11, 13}),
         record(10, changedAt({10, 11, 13}).mid(10, 2)) +
             record(13, changedAt({10, 11, 13}).mid(13, 1))},
        {"run across a 16 KB boundary", changedAt({16383, 16384}),
         record(16383, changedAt({16383, 16384}).mid(16383, 2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto patch = MakeIpsPatch(base, c.changed);
        ASSERT_TRUE(patch);
        EXPECT_TRUE(*patch == patchOf(c.records));
        EXPECT_TRUE(applied(base, *patch) == c.changed);
    }
}

TEST(IpsCreate, LongRunIsSplitIntoRecordsThatFit)
{
    const QByteArray base(200000, '\0');
    QByteArray changed = base;
    changed.replace(5, 150000, QByteArray(150000, 'x'));
    const auto patch = MakeIpsPatch(base, changed);
    ASSERT_TRUE(patch);
    const IpsReadResult r = ReadIpsPatch(*patch);
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_EQ(r.records[0].offset, 5);
    EXPECT_EQ(r.records[0].data.size(), kIpsMaxRecordSize);
    EXPECT_EQ(r.records[1].offset, 5 + kIpsMaxRecordSize);
    EXPECT_TRUE(applied(base, *patch) == changed);
}

TEST(IpsCreate, RecordNeverStartsAtAnOffsetThatReadsEof)
{
    EXPECT_TRUE(isIpsEndMarkerOffset(0x454F46));
    EXPECT_TRUE(isIpsEndMarkerOffset(0x656F66));
    EXPECT_FALSE(isIpsEndMarkerOffset(0x454F45));

    const qint64 marker = 0x454F46; // 4,542,278
    const QByteArray base(marker + 10, 'a');
    QByteArray changed = base;
    changed[marker] = 'b';
    const auto patch = MakeIpsPatch(base, changed);
    ASSERT_TRUE(patch);
    EXPECT_TRUE(*patch == patchOf(record(marker - 1, "ab")));
    EXPECT_TRUE(applied(base, *patch) == changed);
}

TEST(IpsCreate, DifferencePastTheOffsetFieldIsRefused)
{
    const QByteArray base(kIpsMaxOffset + 3, '\0');
    QByteArray changed = base;
    changed[kIpsMaxOffset] = 1; // the last offset a record can start at
    EXPECT_TRUE(MakeIpsPatch(base, changed));
    changed[kIpsMaxOffset + 1] = 1; // same run, still one record from the last offset
    EXPECT_TRUE(MakeIpsPatch(base, changed));
    changed[kIpsMaxOffset] = 0;
    EXPECT_FALSE(MakeIpsPatch(base, changed));
}

TEST(IpsApply, ReadsUpToTheMarkerOrTheEnd)
{
    const QByteArray recs = record(2, "xy") + record(0, "z");
    const QByteArray target("abcdef");
    EXPECT_EQ(applied(target, patchOf(recs)), QByteArray("zbxyef"));
    EXPECT_EQ(applied(target, patchOf(recs, "eOf")), QByteArray("zbxyef"));
    EXPECT_EQ(applied(target, patchOf(recs, "")), QByteArray("zbxyef"));
    // What follows the marker is ignored.
    EXPECT_EQ(applied(target, patchOf(record(2, "xy"), "EOF" + record(0, "z"))),
              QByteArray("abxyef"));
}

TEST(IpsApply, RecordPastTheEndLengthensTheTarget)
{
    EXPECT_EQ(applied("ab", patchOf(record(4, "xy"))), QByteArray("ab\0\0xy", 6));
}

TEST(IpsApply, RunLengthRecordIsExpanded)
{
    const QByteArray rle = QByteArray("\x00\x00\x01\x00\x00\x00\x03q", 8);
    EXPECT_EQ(applied("abcdef", patchOf(rle)), QByteArray("aqqqef"));
}

TEST(IpsApply, DamagedOrForeignFilesGiveNoRecords)
{
    const QByteArray good = patchOf(record(0, "abc") + record(10, "def"), "");
    for (int cut = 1; cut <= 7; ++cut) {
        SCOPED_TRACE(cut);
        const IpsReadResult r = ReadIpsPatch(good.left(good.size() - cut));
        EXPECT_EQ(r.error, IpsReadError::Truncated);
        EXPECT_TRUE(r.records.empty());
    }
    EXPECT_EQ(ReadIpsPatch("PATCH" + QByteArray("\x00\x00\x01\x00\x00", 5)).error,
              IpsReadError::Truncated);
    EXPECT_EQ(ReadIpsPatch("PATCK" + record(0, "a") + "EOF").error, IpsReadError::NotIps);
    EXPECT_TRUE(ReadIpsPatch("PATCH").ok());
}

} // namespace
} // namespace quillon::tools
