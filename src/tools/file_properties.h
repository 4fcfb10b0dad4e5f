#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// What the properties dialog shows of a file: its size, its times and its attributes.
namespace quillon::tools {

// The file class name that "Register file types" gives the layout of the image at path
// ("Genesis ROM (game doctor)" for a Multi Game Doctor image, the split class for every volume of
// a split set); "" for a file that is no image or cannot be read.
QString imageClassName(const QString& path);

// File attribute bits, one for each check box of the properties dialog.
inline constexpr int kAttrReadOnly = 1;
inline constexpr int kAttrHidden = 2;
inline constexpr int kAttrSystem = 4;
inline constexpr int kAttrArchive = 32;

// "512 bytes (512 bytes)", "1.49KB (1535 bytes)", "1MB (1048577 bytes)": the value cut to two
// decimals, in the locale's decimal form without grouping.
QString sizeText(qint64 size, const QLocale& locale = QLocale());
// ", 65536 bytes used": the whole clusters the file takes; "" when the cluster size is unknown.
QString bytesUsedText(qint64 size, qint64 clusterSize);

// 0 = Sunday to 6 = Saturday; "" for any other value.
QString WeekdayNameOf(int dayOfWeek);
// 1 = January to 12 = December; "" for any other value.
QString MonthNameOf(int month);
// "Friday, 4 of February of 2000 13:5:9" in UTC; without the clock "Friday, 4 of February of
// 2000". "" for a time that is not known.
QString fileTimeText(const QDateTime& time, bool withClock);

// The attribute bits of a file: read-only when its owner may not write it, hidden when its name
// begins with ".", archive for every regular file; the system bit is never set here.
int fileAttributes(const QString& path);
// Applies the read-only bit (the other bits have no counterpart on this system). False, with
// the system's text in error, when the file refuses.
bool setFileAttributes(const QString& path, int attributes, QString& error);

} // namespace quillon::tools
