/*
 * Keeps named values in a vector that indexOf searches from the front; reads and writes both go
 * through it, so a name has at most one entry and lookup time grows with the count.
 */
#include "widgets/property_bag.h"

namespace quillon::widgets {

PropertyBag::PropertyBag(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto& [name, value] : values)
        WriteProperty(name, value);
}

int PropertyBag::indexOf(const QString& name) const
{
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (m_values[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    const int index = indexOf(name);
    return index < 0 ? defaultValue : m_values[size_t(index)].second;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue)
{
    const int index = indexOf(name);
    // With a default of 10, writing 10 removes the entry and writing 12 stores it; without a
    // default the value is stored even when invalid.
    if (defaultValue.isValid() && value == defaultValue) {
        if (index >= 0)
            m_values.erase(m_values.begin() + index);
        return;
    }
    // An overwritten entry keeps its place and the spelling first written.
    if (index >= 0)
        m_values[size_t(index)].second = value;
    else
        m_values.emplace_back(name, value);
}

bool PropertyBag::contains(const QString& name) const
{
    return indexOf(name) >= 0;
}

QStringList PropertyBag::names() const
{
    QStringList result;
    for (const auto& entry : m_values)
        result << entry.first;
    return result;
}

} // namespace quillon::widgets
