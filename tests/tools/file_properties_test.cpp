/*
 * Checks the texts and attribute flags of the file properties against fixed values. The text tests
 * pass in size, locale, cluster size or time, so their results don't depend on the machine's
 * settings. Only the attribute test touches the disk, in a temporary folder.
 */
#include "tools/file_properties.h"

#include "support/test_env.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quillon::tools {
namespace {

TEST(FilePropertiesTest, SizeTextCutsToTwoDecimalsAndKeepsTheLimitsInTheSmallerUnit)
{
    // A larger unit starts one byte above its limit: 1024 stays in bytes, 1025 becomes 1KB.
    // Decimals are cut, not rounded: 1535 / 1024 is 1.499 and shows as 1.49, and trailing zeros
    // are dropped.
    const struct
    {
        qint64 size;
        const char* text;
    } cases[] = {{0, "0 bytes (0 bytes)"},
                 {512, "512 bytes (512 bytes)"},
                 {1024, "1024 bytes (1024 bytes)"},
                 {1025, "1KB (1025 bytes)"},
                 {1535, "1.49KB (1535 bytes)"},
                 {1536, "1.5KB (1536 bytes)"},
                 {1048576, "1024KB (1048576 bytes)"},
                 {1048577, "1MB (1048577 bytes)"},
                 {3 * 1048576 + 1048576 / 3, "3.33MB (3495253 bytes)"}};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const auto& c : cases)
        EXPECT_EQ(sizeText(c.size, english), QString::fromLatin1(c.text)) << c.size;
    // The user's decimal separator, no grouping.
    EXPECT_EQ(sizeText(1536, QLocale(QLocale::German, QLocale::Germany)), "1,5KB (1536 bytes)");
    EXPECT_EQ(sizeText(5000000, QLocale(QLocale::German, QLocale::Germany)),
              "4,76MB (5000000 bytes)");
}

TEST(FilePropertiesTest, BytesUsedCountWholeClusters)
{
    // Sizes round up to whole clusters: 4194305 bytes at 4096 each take 1025 clusters, which is
    // 4198400. An exact fit adds none, and an empty file uses none.
    const struct
    {
        qint64 size, cluster;
        const char* text;
    } cases[] = {{100, 32768, ", 32768 bytes used"},
                 {32769, 32768, ", 65536 bytes used"},
                 {1024 * 4096 + 1, 4096, ", 4198400 bytes used"},
                 {4096, 4096, ", 4096 bytes used"},
                 {0, 4096, ", 0 bytes used"},
                 {100, 0, ""}}; // cluster size unknown: no bytes-used part
    for (const auto& c : cases)
        EXPECT_EQ(bytesUsedText(c.size, c.cluster), QString::fromLatin1(c.text)) << c.size;
}

TEST(FilePropertiesTest, TimesReadInUtcWithoutLeadingZeros)
{
    const QDateTime friday(QDate(2000, 2, 4), QTime(13, 5, 9), QTimeZone::utc());
    EXPECT_EQ(fileTimeText(friday, true), "Friday, 4 of February of 2000 13:5:9");
    EXPECT_EQ(fileTimeText(friday, false), "Friday, 4 of February of 2000");

    // Sunday 23:30 UTC is a Monday ten hours east and a Saturday five hours west.
    const QDateTime sunday(QDate(2023, 1, 1), QTime(23, 30, 0), QTimeZone::utc());
    EXPECT_EQ(fileTimeText(sunday.toOffsetFromUtc(10 * 3600), true),
              "Sunday, 1 of January of 2023 23:30:0");
    // Five hours west this is 20:00 on 31 December 2022, so using local time would get the day,
    // month and year wrong.
    const QDateTime sundayMorning(QDate(2023, 1, 1), QTime(1, 0, 0), QTimeZone::utc());
    EXPECT_EQ(fileTimeText(sundayMorning.toOffsetFromUtc(-5 * 3600), false),
              "Sunday, 1 of January of 2023");
    EXPECT_EQ(fileTimeText(QDateTime(), true), "");
}

TEST(FilePropertiesTest, NamesOfDaysAndMonthsOutsideTheirRangeAreEmpty)
{
    EXPECT_EQ(WeekdayNameOf(0), "Sunday");
    EXPECT_EQ(WeekdayNameOf(6), "Saturday");
    // Days count from 0 and months from 1. Qt's own dayOfWeek gives 7 for Sunday, which would
    // return an empty name here unless reduced to 0 first.
    EXPECT_EQ(WeekdayNameOf(7), "");
    EXPECT_EQ(WeekdayNameOf(-1), "");
    EXPECT_EQ(MonthNameOf(1), "January");
    EXPECT_EQ(MonthNameOf(12), "December");
    EXPECT_EQ(MonthNameOf(0), "");
    EXPECT_EQ(MonthNameOf(13), "");
}

TEST(FilePropertiesTest, AttributesFollowTheWriteBitAndTheName)
{
    test::TempFolder dir;
    const QString plain = dir.write("game.bin", "x");
    const QString hidden = dir.write(".game.bin", "x");
    EXPECT_EQ(fileAttributes(plain), kAttrArchive);
    EXPECT_EQ(fileAttributes(hidden), kAttrArchive | kAttrHidden);

    QString error;
    // Read-only clears the write bits for group and others too. Archive is reported even after
    // setting 0, so it can't be switched off this way.
    ASSERT_TRUE(setFileAttributes(plain, kAttrReadOnly | kAttrArchive, error));
    EXPECT_EQ(fileAttributes(plain), kAttrArchive | kAttrReadOnly);
    EXPECT_FALSE(QFile::permissions(plain) & (QFile::WriteGroup | QFile::WriteOther));
    ASSERT_TRUE(setFileAttributes(plain, 0, error));
    EXPECT_EQ(fileAttributes(plain), kAttrArchive);

    EXPECT_FALSE(setFileAttributes(dir.file("gone.bin"), 0, error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace quillon::tools
