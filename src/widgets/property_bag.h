#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace quillon::widgets {

// The design values of one control: named values, names compared without regard to case and
// kept in the order first written. Forms build their controls' bags in code.
class PropertyBag
{
public:
    PropertyBag() = default;
    PropertyBag(std::initializer_list<std::pair<QString, QVariant>> values);

    // The stored value, or defaultValue when the name is absent.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = {}) const;
    // Stores value; with a valid defaultValue, a value equal to it is not stored (an older
    // entry of that name is dropped).
    void WriteProperty(const QString& name, const QVariant& value,
                       const QVariant& defaultValue = {});

    bool contains(const QString& name) const;
    // The stored names, in the order first written.
    QStringList names() const;
    int count() const { return int(m_values.size()); }
    bool isEmpty() const { return m_values.empty(); }

private:
    int indexOf(const QString& name) const;
    std::vector<std::pair<QString, QVariant>> m_values;
};

} // namespace quillon::widgets
