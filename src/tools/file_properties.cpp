/*
 * Produces the texts and attribute values that describe a file: its registered class, size, disk
 * use, times and attributes. The text helpers work on values handed to them, while the class
 * lookup opens the file and the attribute functions use its name and permissions. Just
 * setFileAttributes changes anything on disk.
 */
#include "tools/file_properties.h"

#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "services/file_helpers.h"
#include "services/file_types.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace quillon::tools {

// Detects the layout from the file's content, maps it to an extension and looks that up among the
// registered types. The result is empty when the file cannot be opened, the layout has no
// extension here, or no item carries it.
QString imageClassName(const QString& path)
{
    platform::BinaryFile file;
    if (!file.open(path, platform::BinaryFile::Mode::Read))
        return {};
    const QString type = cart::GetRomType(file);
    // The extension each layout is registered under.
    QString extension;
    if (type == cart::kTypeBin)
        extension = QStringLiteral("bin");
    else if (type == cart::kTypeSmd)
        extension = QStringLiteral("smd");
    else if (type == cart::kTypeMd)
        extension = QStringLiteral("md");
    else if (type == cart::kTypeSplitFirst || type == cart::kTypeSplitLater)
        extension = QStringLiteral("1");
    for (const services::FileTypeMenuItem& item : services::FileTypeMenuItems()) {
        // The empty test keeps an unrecognised layout from matching an item that has no extension.
        if (!extension.isEmpty() && item.extension == extension)
            return item.className;
    }
    return {};
}

namespace {

constexpr qint64 kKilobyte = 1024;
constexpr qint64 kMegabyte = 1048576;
constexpr QFileDevice::Permissions kWriteBits = QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                QFileDevice::WriteGroup | QFileDevice::WriteOther;

} // namespace

QString sizeText(qint64 size, const QLocale& locale)
{
    double value = double(size);
    QString unit = QStringLiteral(" bytes");
    // The comparison is strict, so exactly 1048576 bytes are shown as 1024KB, and exactly 1024
    // bytes stay in bytes.
    if (double(size) / kMegabyte > 1) {
        value = double(size) / kMegabyte;
        unit = QStringLiteral("MB");
    } else if (double(size) / kKilobyte > 1) {
        value = double(size) / kKilobyte;
        unit = QStringLiteral("KB");
    }
    services::TruncateDecimals(value, 2);
    QLocale plain = locale;
    // Set on a copy, so the caller's locale is untouched. The decimal mark still follows the
    // locale: 1536 bytes give "1.5KB (1536 bytes)" where that mark is a point.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', QLocale::FloatingPointShortest) + unit +
           QStringLiteral(" (") + QString::number(size) + QStringLiteral(" bytes)");
}

QString bytesUsedText(qint64 size, qint64 clusterSize)
{
    if (clusterSize <= 0)
        return {};
    // Rounds up to whole clusters: 5000 bytes in clusters of 4096 take 2, so 8192 bytes are used.
    // An empty file takes 0.
    const qint64 clusters = (size + clusterSize - 1) / clusterSize;
    return QStringLiteral(", ") + QString::number(clusters * clusterSize) +
           QStringLiteral(" bytes used");
}

QString WeekdayNameOf(int dayOfWeek)
{
    static const std::array<const char*, 7> names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
    // Days count from 0 for Sunday; other numbers outside 0 to 6 give an empty text.
    if (dayOfWeek < 0 || dayOfWeek >= int(names.size()))
        return {};
    return QString::fromLatin1(names[size_t(dayOfWeek)]);
}

QString MonthNameOf(int month)
{
    static const std::array<const char*, 12> names = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > int(names.size()))
        return {};
    // Months count from 1, the array from 0.
    return QString::fromLatin1(names[size_t(month - 1)]);
}

QString fileTimeText(const QDateTime& time, bool withClock)
{
    if (!time.isValid())
        return {};
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    // Qt numbers Monday 1 to Sunday 7; the remainder by 7 turns Sunday into 0, as WeekdayNameOf
    // expects. Date and clock are both taken from the UTC time, so they belong to the same day.
    QString text = WeekdayNameOf(date.dayOfWeek() % 7) + QStringLiteral(", ") +
                   QString::number(date.day()) + QStringLiteral(" of ") +
                   MonthNameOf(date.month()) + QStringLiteral(" of ") +
                   QString::number(date.year());
    if (withClock) {
        const QTime clock = utc.time();
        text +=
            QStringLiteral(" %1:%2:%3").arg(clock.hour()).arg(clock.minute()).arg(clock.second());
    }
    return text;
}

// Derives the attribute bits from what Qt reports: no owner write permission means read-only, a
// leading dot means hidden, and a regular file gets the archive bit.
int fileAttributes(const QString& path)
{
    const QFileInfo info(path);
    int attributes = 0;
    if (!info.permissions().testFlag(QFileDevice::WriteOwner))
        attributes |= kAttrReadOnly;
    if (info.fileName().startsWith(QLatin1Char('.')))
        attributes |= kAttrHidden;
    if (info.isFile())
        attributes |= kAttrArchive;
    return attributes;
}

bool setFileAttributes(const QString& path, int attributes, QString& error)
{
    QFile file(path);
    const QFileDevice::Permissions now = file.permissions();
    // Of the attributes, just the read-only bit has an effect. Setting it takes away all four
    // write permissions; clearing it gives write permission back to the owner and user alone, so
    // group and others gain nothing.
    const QFileDevice::Permissions wanted =
        (attributes & kAttrReadOnly) ? now & ~kWriteBits
                                     : now | QFileDevice::WriteOwner | QFileDevice::WriteUser;
    // Nothing is written when the permissions already fit, so this succeeds even where they could
    // not be changed.
    if (wanted == now)
        return true;
    if (!file.setPermissions(wanted)) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace quillon::tools
