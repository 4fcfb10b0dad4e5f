/*
 * Converts stored text to numbers and booleans, answering nothing for text that does not parse, so
 * the caller can choose a fallback. Parsing uses the C locale, which keeps the decimal point
 * independent of the user's language.
 */
#include "services/stored_numbers.h"

#include "platform/text_rules.h"

#include <QLocale>

#include <cmath>

namespace quillon::services {

std::optional<int> readWhole(const QString& text, int low, int high)
{
    const std::optional<double> v = readSingle(text);
    if (!v)
        return std::nullopt;
    const double r = double(platform::text_rules::RoundHalfEven(*v));
    // The range is tested after rounding, so "10.4" passes a high of 10, and before the cast, so a
    // huge value never reaches int.
    if (r < double(low) || r > double(high))
        return std::nullopt;
    return int(r);
}

std::optional<double> readSingle(const QString& text)
{
    const QString t = platform::text_rules::Trim(text);
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<bool> readBoolean(const QString& text)
{
    const QString t = platform::text_rules::Trim(text);
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Numeric text counts too: "0" is false, "-1" is true.
    if (const std::optional<double> v = readSingle(t))
        return *v != 0.0;
    return std::nullopt;
}

QString singleText(double value)
{
    return QString::number(double(float(value)), 'g', 7);
}

} // namespace quillon::services
