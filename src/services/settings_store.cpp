#include "services/settings_store.h"

#include <QHash>

// Interim in-memory store; replaced by the registry-backed one.
namespace quillon::services {

namespace {
QHash<QString, QString>& values()
{
    static QHash<QString, QString> v;
    return v;
}
QString keyOf(const QString& section, const QString& key)
{
    return (section + QLatin1Char('\\') + key).toLower();
}
} // namespace

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    return values().value(keyOf(section, key), defaultValue);
}

void SaveSetting(const QString& section, const QString& key, const QString& value)
{
    values().insert(keyOf(section, key), value);
}

void DeleteSetting(const QString& section, const QString& key)
{
    values().remove(keyOf(section, key));
}

} // namespace quillon::services
