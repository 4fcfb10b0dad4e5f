/*
 * Converts dynamic patches between their stored bytes and a DynamicPatch, and builds, splits,
 * filters and sorts the names they are stored under. Both formats use the same separator and are
 * cut at its first occurrence, so what stands before it can't contain one, while the parts after
 * it may. Nothing here reads or writes the settings; callers pass in the data and the lists of
 * names.
 */
#include "cart/patch_values.h"

#include "cart/string_helpers.h"

#include <limits>

namespace quillon::cart {

namespace {

// Digits alone are accepted: a sign, a blank or empty text gives no position, while leading zeros
// are allowed.
std::optional<qint64> decimalPosition(const QByteArray& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Tested before the multiplication, with room for a last digit of 9, so the next step
        // can't overflow.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1)
        return std::nullopt;
    return value;
}

// Lets each failure be reported and returned in one statement; error may be null.
std::optional<DynamicPatch> fail(PatchValueError* error, PatchValueError why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

// Looks at the new bytes only. In a file of 10 bytes, position 9 leaves room for two; position 11
// passes only with no new bytes.
bool DynamicPatch::liesWithin(qint64 fileLength) const
{
    // Compared against what is left after the position, so no sum can overflow.
    return position >= 1 && fileLength >= 0 && position - 1 <= fileLength &&
           newBytes.size() <= fileLength - (position - 1);
}

std::optional<DynamicPatch> parsePatchValue(const QByteArray& data, PatchValueError* error)
{
    const qsizetype first = data.indexOf(kPatchSeparator);
    if (first < 0)
        return fail(error, PatchValueError::MissingSeparator);
    const QByteArray rest = data.mid(first + 1);
    DynamicPatch patch;
    const qsizetype half = rest.size() / 2;
    // The middle is tried first because the bytes may hold separators themselves: in "5|a|b|c|d"
    // the rest has 7 bytes with "|" at index 3, giving "a|b" and "c|d", where a search for the
    // next "|" would give "a" and "b|c|d".
    if (rest.size() % 2 == 1 && rest.at(half) == kPatchSeparator) {
        // New and old bytes are always stored with equal lengths.
        patch.newBytes = rest.left(half);
        patch.oldBytes = rest.mid(half + 1);
    } else {
        const qsizetype second = rest.indexOf(kPatchSeparator);
        if (second < 0)
            return fail(error, PatchValueError::MissingSeparator);
        patch.newBytes = rest.left(second);
        patch.oldBytes = rest.mid(second + 1);
    }
    // Checked last, so a value that lacks a separator reports that even when its position is bad
    // too.
    const std::optional<qint64> position = decimalPosition(data.left(first));
    if (!position)
        return fail(error, PatchValueError::BadPosition);
    patch.position = *position;
    if (error)
        *error = PatchValueError::None;
    return patch;
}

QByteArray formatPatchValue(const DynamicPatch& patch)
{
    // parsePatchValue gives the same patch back when both byte runs have equal lengths and the
    // position is one it accepts.
    return QByteArray::number(patch.position) + kPatchSeparator + patch.newBytes + kPatchSeparator +
           patch.oldBytes;
}

QString patchValueName(const QString& imageName, const QString& patchName)
{
    return imageName + QLatin1Char(kPatchSeparator) + patchName;
}

std::optional<QString> patchImageOf(const QString& valueName)
{
    const qsizetype bar = valueName.indexOf(QLatin1Char(kPatchSeparator));
    if (bar < 0)
        return std::nullopt;
    return valueName.left(bar);
}

std::optional<QString> patchNameOf(const QString& valueName)
{
    const qsizetype bar = valueName.indexOf(QLatin1Char(kPatchSeparator));
    if (bar < 0)
        return std::nullopt;
    // Later separators stay in the name: "a.bin|x|y" gives "x|y".
    return valueName.mid(bar + 1);
}

bool patchBelongsTo(const QString& valueName, const QString& imageName)
{
    const std::optional<QString> image = patchImageOf(valueName);
    return image && image->compare(imageName, Qt::CaseInsensitive) == 0;
}

QStringList patchValuesOf(const QStringList& valueNames, const QString& imageName)
{
    QStringList out;
    for (const QString& name : valueNames) {
        // Keeps the full value name, where sortedPatchNames returns just the patch part.
        if (patchBelongsTo(name, imageName))
            out.append(name);
    }
    return out;
}

QStringList sortedPatchNames(const QStringList& valueNames, const QString& imageName)
{
    // Sorts a copy, so the caller's list keeps its order.
    QStringList sorted = valueNames;
    ShellSortStrings(sorted);
    QStringList out;
    for (const QString& name : sorted) {
        if (patchBelongsTo(name, imageName))
            out.append(*patchNameOf(name));
    }
    return out;
}

} // namespace quillon::cart
