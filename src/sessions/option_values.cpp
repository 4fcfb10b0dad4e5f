/*
 * Turns option texts into small integers by rounding to a whole number and then checking the
 * range; an empty optional from the first step passes through the second unchanged.
 */
#include "sessions/option_values.h"

#include "platform/text_rules.h"

#include <QRegularExpression>

namespace quillon::sessions {

namespace {

std::optional<qint64> toWhole(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!number.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Keeps the rounded value far inside the qint64 range.
    if (!ok || value > 1e12 || value < -1e12) {
        return std::nullopt;
    }
    return platform::text_rules::RoundHalfEven(value);
}

std::optional<qint64> inRange(std::optional<qint64> value, qint64 low, qint64 high)
{
    if (!value || *value < low || *value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<qint16> toInt16(const QString& text)
{
    const auto value = inRange(toWhole(text), -32768, 32767);
    return value ? std::optional<qint16>(qint16(*value)) : std::nullopt;
}

std::optional<quint8> toByte(const QString& text)
{
    // Rounding comes before the range check: "-0.5" becomes 0 and passes, "255.5" becomes 256 and
    // is refused.
    const auto value = inRange(toWhole(text), 0, 255);
    return value ? std::optional<quint8>(quint8(*value)) : std::nullopt;
}

std::optional<int> toCheckState(const QString& text)
{
    const auto value = inRange(toWhole(text), 0, 2);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

std::optional<quint8> leadingByte(const QString& text)
{
    // Bypasses toWhole, whose pattern would refuse a text with more after its number.
    const auto value =
        inRange(platform::text_rules::RoundHalfEven(platform::text_rules::Val(text)), 0, 255);
    return value ? std::optional<quint8>(quint8(*value)) : std::nullopt;
}

} // namespace quillon::sessions
