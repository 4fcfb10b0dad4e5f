/*
 * Keeps an image's dynamic patches as values of one registry key under the current user, and
 * converts IPS records and hexadecimal text for them. Listing, saving and removing all take the
 * key from patchSectionKey and leave the format of names and values to the cart functions.
 */
#include "tools/dynamic_patches.h"

#include "services/registry_access.h"
#include "tools/rom_list_script.h"

#include <limits>

namespace quillon::tools {

QString patchSectionKey()
{
    return services::SettingsSectionKey(cart::kPatchSection);
}

QStringList ListRomPatches(const QString& entry)
{
    QStringList names;
    // An empty entry and a key that cannot be listed both look like an image without patches to
    // the caller.
    if (entry.isEmpty() ||
        !services::RegListValueNames(services::HKEY_CURRENT_USER, patchSectionKey(), names))
        return {};
    return cart::sortedPatchNames(names, entry);
}

qint32 saveDynamicPatch(const QString& entry, const QString& patchName,
                        const cart::DynamicPatch& patch)
{
    return services::RegSaveValue(services::HKEY_CURRENT_USER, patchSectionKey(),
                                  cart::patchValueName(entry, patchName),
                                  cart::formatPatchValue(patch), services::REG_MULTI_SZ);
}

qint32 removeDynamicPatch(const QString& entry, const QString& patchName)
{
    return services::RegRemoveValue(services::HKEY_CURRENT_USER, patchSectionKey(),
                                    cart::patchValueName(entry.toUpper(), patchName));
}

std::optional<ImportedPatch> patchFromIps(const IpsRecord& record, int n, const QByteArray& image,
                                          const QString& baseName)
{
    // The end may equal the image size: in 1024 bytes, 4 bytes at offset 1020 fit, while 5 do not.
    if (record.offset < 0 || record.offset + record.size > image.size())
        return std::nullopt;
    cart::DynamicPatch patch;
    // Patch positions count from 1 and IPS offsets from 0, so offset 0 becomes position 1.
    patch.position = record.offset + 1;
    patch.newBytes = record.bytes();
    patch.oldBytes = image.mid(record.offset, record.size);
    return ImportedPatch{baseName + QString::number(n), patch};
}

QString BytesToHexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

qint64 readHexPosition(const QString& text)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : text) {
        const int d = hexDigit(c);
        if (d < 0)
            break;
        // The limit is tested before multiplying, because signed overflow is undefined. Once the
        // largest value is reached, further digits leave it there.
        value = value > (kMax - d) / 16 ? kMax : value * 16 + d;
    }
    return value;
}

QByteArray hexPairsToBytes(const QString& text)
{
    QString digits = text;
    // Backspaces are removed before pairing; otherwise one would shift the pairs after it.
    digits.remove(QChar(8));
    QByteArray out;
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        const int hi = hexDigit(digits.at(i));
        const int lo = hexDigit(digits.at(i + 1));
        // A character that is no hexadecimal digit counts as 0, so "4G" gives the byte 0x40.
        out.append(char((qMax(hi, 0) << 4) | qMax(lo, 0)));
    }
    return out;
}

QString fileSizeCaption(qint64 size)
{
    // The standard format with its decimal separator and two decimals cut off.
    const auto whole = [](qint64 n) { return standardNumber(n).chopped(3); };
    // Megabits are cut to a whole number: 524288 bytes give 4, and 600000 bytes also give 4.
    return whole(size) + QStringLiteral(" bytes") + QStringLiteral(" (") +
           whole(size * 8 / 1048576) + QStringLiteral(" Megabits)");
}

bool readsBackAsNumber(const QString& answer, qint64& value)
{
    bool ok = false;
    value = answer.toLongLong(&ok);
    // Comparing with the number's own text rejects spellings such as "007" or "+7", which do
    // convert.
    return ok && QString::number(value) == answer;
}

} // namespace quillon::tools
