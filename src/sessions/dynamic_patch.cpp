/*
 * Turns stored patch bytes into a position with new and old bytes and back, and splits value names
 * at their first bar. Decoding checks only the form: position 0 decodes, but fitsIn then rejects
 * it for a file of any size.
 */
#include "sessions/dynamic_patch.h"

#include <algorithm>

namespace quillon::sessions {

namespace {

constexpr char kSeparator = '|';
const QLatin1Char kNameSeparator('|');

} // namespace

std::optional<DynPatchValue> DynPatchValue::decode(const QByteArray& data)
{
    const qsizetype p1 = data.indexOf(kSeparator);
    if (p1 <= 0)
        return std::nullopt;
    const QByteArray digits = data.left(p1);
    // toLongLong alone would also take a sign or surrounding spaces; after this test it can fail
    // only on overflow.
    if (!std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 position = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;

    const QByteArray rest = data.mid(p1 + 1);
    DynPatchValue v;
    v.position = position;
    const qsizetype n = rest.size() / 2;
    // For "5|a|b|c|d" the rest is "a|b|c|d", n is 3 and the middle is a bar, giving "a|b" and
    // "c|d".
    if (rest.size() % 2 == 1 && rest.at(n) == kSeparator) {
        v.newBytes = rest.left(n);
        v.oldBytes = rest.mid(n + 1);
        return v;
    }
    const qsizetype p2 = rest.indexOf(kSeparator);
    if (p2 < 0)
        return std::nullopt;
    v.newBytes = rest.left(p2);
    v.oldBytes = rest.mid(p2 + 1);
    return v;
}

QByteArray DynPatchValue::encode() const
{
    return QByteArray::number(position) + kSeparator + newBytes + kSeparator + oldBytes;
}

bool DynPatchValue::fitsIn(qint64 fileSize) const
{
    // Four new bytes at position 5 end exactly at size 8 and fit; the old bytes are not measured.
    return position >= 1 && position - 1 + newBytes.size() <= fileSize;
}

bool patchBelongsTo(const QString& valueName, const QString& entry)
{
    const qsizetype bar = valueName.indexOf(kNameSeparator);
    // An entry that itself contains a bar never matches.
    return bar >= 0 && valueName.left(bar) == entry;
}

QString patchNameOf(const QString& valueName)
{
    const qsizetype bar = valueName.indexOf(kNameSeparator);
    return bar < 0 ? QString() : valueName.mid(bar + 1);
}

} // namespace quillon::sessions
