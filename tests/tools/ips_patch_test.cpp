/*
 * Checks the creation, reading and applying of IPS patches against patches put together byte by
 * byte here. Small builders make the records and whole patches, so the expected bytes don't depend
 * on the code under test, and applied() sends a patch through both ways of applying it. Creation
 * is checked for exact bytes where the record layout matters and otherwise by a round trip back to
 * the changed image. Damaged patches have to give their error and leave the target as it was.
 */
#include "tools/ips_patch.h"

#include "cart/image_builders.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace quillon::tools {
namespace {

// Writes the low bytes of value, highest first, as IPS stores its numbers: be(4, 3) gives 00 00
// 04. Higher bits that don't fit are dropped without notice.
QByteArray be(qint64 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

// Three bytes of offset, two of size, then the data: record(2, "xy") is 00 00 02 00 02 78 79. The
// data must not be empty, since a size of 0 marks a run-length record, nor longer than 65535
// bytes.
QByteArray record(qint64 offset, const QByteArray& data)
{
    return be(offset, 3) + be(data.size(), 2) + data;
}

// The zero size tells a reader that a two-byte count and one fill byte follow instead of data, so
// the record takes 8 bytes whatever its count.
QByteArray runRecord(qint64 offset, qint64 count, char fill)
{
    return be(offset, 3) + be(0, 2) + be(count, 2) + fill;
}

QByteArray patchOf(const QByteArray& records, const QByteArray& end = "EOF")
{
    return "PATCH" + records + end;
}

// The target after patch, applied both ways (from kept records and while reading); the two must
// agree.
QByteArray applied(const QByteArray& target, const QByteArray& patch)
{
    const IpsReadResult read = ReadIpsPatch(patch);
    EXPECT_TRUE(read.ok());
    QByteArray fromRecords = target;
    applyIpsRecords(fromRecords, read);
    QByteArray direct = target;
    EXPECT_EQ(ApplyIpsPatch(direct, patch), IpsReadError::None);
    EXPECT_TRUE(direct == fromRecords);
    return direct;
}

QByteArray withBytes(QByteArray image, std::initializer_list<std::pair<qint64, char>> bytes)
{
    for (const auto& [at, byte] : bytes)
        image[at] = byte;
    return image;
}

// ---------------------------------------------------------------- create

TEST(IpsCreate, RecordsAreTheRunsOfDifferingBytes)
{
    const QByteArray base = test::plainImage(40000);
    // Flipping all bits makes sure that each listed byte really differs from base, whatever
    // plainImage put there.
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
        {"runs inside one 8-byte word", changedAt({8001, 8003, 8004}),
         record(8001, changedAt({8001}).mid(8001, 1)) +
             record(8003, changedAt({8003, 8004}).mid(8003, 2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto patch = MakeIpsPatch(base, c.changed);
        ASSERT_TRUE(patch);
        // Compares exact bytes: one record covering 10 to 13 would apply just as well, but the
        // unchanged byte at 12 has to split it into two.
        EXPECT_TRUE(*patch == patchOf(c.records));
        EXPECT_TRUE(applied(base, *patch) == c.changed);
    }
}

TEST(IpsCreate, ScatteredDifferencesRoundTrip)
{
    const QByteArray base = test::plainImage(1 << 20);
    QByteArray changed = base;
    std::mt19937 random(7);
    // A set, because an offset drawn twice would be flipped twice and so end up unchanged.
    std::set<qint64> at;
    for (int i = 0; i < 5000; ++i)
        at.insert(qint64(random() % base.size()));
    for (qint64 o : at)
        changed[o] = char(~changed.at(o));
    const auto patch = MakeIpsPatch(base, changed);
    ASSERT_TRUE(patch);
    EXPECT_TRUE(applied(base, *patch) == changed);
    // One record per run: at most one per changed byte, fewer where neighbours join.
    const IpsReadResult read = ReadIpsPatch(*patch);
    EXPECT_LE(read.records.size(), at.size());
    // About one byte in 210 is changed (1048576 / 5000), so few neighbours touch and over nine
    // tenths of the records remain.
    EXPECT_GT(read.records.size(), at.size() * 9 / 10);
}

TEST(IpsCreate, LongRunIsSplitIntoRecordsThatFit)
{
    const QByteArray base(200000, '\0');
    QByteArray changed = base;
    changed.replace(5, 150000, QByteArray(150000, 'x'));
    const auto patch = MakeIpsPatch(base, changed);
    ASSERT_TRUE(patch);
    const IpsReadResult r = ReadIpsPatch(*patch);
    // Two full records of 65535 bytes cover 131070 of the 150000, so a third has to hold the rest.
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_EQ(r.records[0].offset, 5);
    EXPECT_EQ(r.records[0].size, kIpsMaxRecordSize);
    EXPECT_EQ(r.records[1].offset, 5 + kIpsMaxRecordSize);
    EXPECT_TRUE(applied(base, *patch) == changed);
}

TEST(IpsCreate, OnlyTheExactEofOffsetIsShifted)
{
    const qint64 eof = 0x454F46;   // "EOF"
    const qint64 lower = 0x656F66; // "eof"
    const QByteArray base(lower + 10, 'a');
    const QByteArray changed = withBytes(base, {{eof, 'b'}, {lower, 'c'}});
    const auto patch = MakeIpsPatch(base, changed);
    ASSERT_TRUE(patch);
    // An offset of 0x454F46 would read as the end marker, so that record starts one byte earlier
    // and carries the unchanged 'a' in front of the 'b'.
    EXPECT_TRUE(*patch == patchOf(record(eof - 1, "ab") + record(lower, "c")));
    EXPECT_TRUE(applied(base, *patch) == changed);
}

TEST(IpsCreate, DifferencePastTheFirst16MiBIsRefused)
{
    const QByteArray base(kIpsReach + 2, '\0');
    QByteArray changed = base;
    changed[kIpsReach - 1] = 1; // the last byte a record can reach
    const auto last = MakeIpsPatch(base, changed);
    ASSERT_TRUE(last);
    EXPECT_TRUE(ReadIpsPatch(*last).ok());
    changed[kIpsReach] = 1; // the same run, now one byte too far
    EXPECT_FALSE(MakeIpsPatch(base, changed));
    // Now the only difference lies past the reach, with no reachable run in front of it.
    changed[kIpsReach - 1] = 0;
    EXPECT_FALSE(MakeIpsPatch(base, changed));
}

// ---------------------------------------------------------------- read and apply

TEST(IpsApply, PatchesAgainstTheBytesTheyGive)
{
    const QByteArray target("abcdef");
    const QByteArray recs = record(2, "xy") + record(0, "z");
    // A size counts only if exactly three bytes follow the marker, and it is used after the
    // records: writing xy at 8 fills 6 and 7 with zeros and makes 10 bytes, which a size of 7 then
    // cuts to abcdef and one zero. It can shorten the target but not lengthen it.
    const struct
    {
        const char* what;
        QByteArray patch;
        QByteArray result;
    } cases[] = {
        {"records in any order", patchOf(recs), "zbxyef"},
        {"record past the end lengthens", patchOf(record(8, "xy")), QByteArray("abcdef\0\0xy", 10)},
        {"run-length record", patchOf(runRecord(1, 3, 'q')), "aqqqef"},
        {"run-length record of count 0", patchOf(runRecord(1, 0, 'q')), "abcdef"},
        {"trailing size cuts the target", patchOf(recs, "EOF" + be(4, 3)), "zbxy"},
        {"trailing size after the records' end", patchOf(record(8, "xy"), "EOF" + be(7, 3)),
         QByteArray("abcdef\0", 7)},
        {"trailing size past the end changes nothing", patchOf(recs, "EOF" + be(99, 3)), "zbxyef"},
        {"two bytes after the marker are ignored", patchOf(recs, "EOF" + be(1, 2)), "zbxyef"},
        {"four bytes after the marker are ignored", patchOf(recs, "EOF" + be(1, 4)), "zbxyef"},
        {"a record after the marker is ignored", patchOf(record(2, "xy"), "EOF" + record(0, "z")),
         "abxyef"},
        {"only the header and marker", patchOf(""), "abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(applied(target, c.patch), c.result);
    }
}

// Only "EOF" in capitals ends a patch: the other seven spellings are offsets like any other.
TEST(IpsApply, OffsetsThatSpellEofInOtherCasesAreRecords)
{
    const qint64 offsets[] = {0x454F66, 0x456F46, 0x456F66, 0x654F46, 0x654F66, 0x656F46, 0x656F66};
    const QByteArray target(0x656F66 + 2, '.');
    QByteArray recs;
    QByteArray expected = target;
    char value = 'A';
    for (qint64 o : offsets) {
        recs += record(o, QByteArray(1, value));
        expected[o] = value++;
    }
    EXPECT_TRUE(applied(target, patchOf(recs)) == expected);

    // A lower-case marker is an offset too, so the patch has no end.
    EXPECT_EQ(ReadIpsPatch(patchOf(record(0, "z"), "eof")).error, IpsReadError::Truncated);
}

TEST(IpsApply, DamagedPatchesAreRefusedWhole)
{
    const QByteArray good = patchOf(record(0, "abc") + runRecord(6, 2, 'r') + record(10, "def"));
    // Every cut, at a record boundary or inside one, loses the marker.
    for (qint64 length = 5; length < good.size(); ++length) {
        // Lengths run from the bare header to one byte short of the full patch. A cut at 13 keeps
        // the whole abc record, yet none of it may reach the target.
        SCOPED_TRACE(length);
        const QByteArray cut = good.left(length);
        EXPECT_EQ(ReadIpsPatch(cut).error, IpsReadError::Truncated);
        EXPECT_TRUE(ReadIpsPatch(cut).records.empty());
        QByteArray target("0123456789abcdef");
        EXPECT_EQ(ApplyIpsPatch(target, cut), IpsReadError::Truncated);
        EXPECT_EQ(target, QByteArray("0123456789abcdef"));
    }

    const struct
    {
        const char* what;
        QByteArray patch;
        IpsReadError error;
    } cases[] = {
        {"plain record past 16 MiB", patchOf(record(0, "a") + record(kIpsMaxOffset, "ab")),
         IpsReadError::PastReach},
        {"run-length record past 16 MiB", patchOf(runRecord(0xFFFF00, 0x101, 'x')),
         IpsReadError::PastReach},
        {"foreign header", "PATCK" + record(0, "a") + "EOF", IpsReadError::NotIps},
        {"empty file", "", IpsReadError::NotIps},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray target("abc");
        EXPECT_EQ(ApplyIpsPatch(target, c.patch), c.error);
        EXPECT_EQ(target, QByteArray("abc"));
        EXPECT_EQ(ReadIpsPatch(c.patch).error, c.error);
    }
    // A record that ends right at 16 MiB still fits.
    QByteArray target("abc");
    // 0xFFFF00 + 0x100 is exactly 0x1000000, so the three-byte target grows to 16 MiB; the count
    // of 0x101 above goes one byte too far.
    EXPECT_EQ(ApplyIpsPatch(target, patchOf(runRecord(0xFFFF00, 0x100, 'x'))), IpsReadError::None);
    EXPECT_EQ(target.size(), kIpsReach);
}

// A small patch of long run-length records is kept as it is in the file: its size in memory
// follows the patch, not the bytes it writes.
TEST(IpsApply, RunLengthRecordsAreKeptCompact)
{
    QByteArray recs;
    // 20000 records of 8 bytes make a patch of about 160 KB, but written out in full they would
    // take about 1.3 GB.
    for (int i = 0; i < 20000; ++i)
        recs += runRecord((i * 97) % 0xF00000, 0xFFFF, char(i));
    const IpsReadResult read = ReadIpsPatch(patchOf(recs));
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.records.size(), 20000u);
    for (const IpsRecord& r : read.records) {
        ASSERT_TRUE(r.isRun());
        ASSERT_EQ(r.size, 0xFFFF);
    }
    // bytes() gives the run written out: here 65535 bytes of value 3.
    EXPECT_EQ(read.records[3].bytes(), QByteArray(0xFFFF, char(3)));
}

} // namespace
} // namespace quillon::tools
