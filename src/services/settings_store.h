#pragma once

#include <QString>

namespace quillon::services {

// The settings store: string values by section and key under the application name.
inline const QString kAppName = QStringLiteral("Quillon - ");

QString GetSetting(const QString& section, const QString& key,
                   const QString& defaultValue = QString());
void SaveSetting(const QString& section, const QString& key, const QString& value);
// Deleting a value that does not exist is silent.
void DeleteSetting(const QString& section, const QString& key);

} // namespace quillon::services
