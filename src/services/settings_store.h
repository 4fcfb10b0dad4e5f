#pragma once

#include <QString>

namespace quillon::services {

// The settings store: string values by section and key under the application name, kept in the
// registry under HKEY_CURRENT_USER at SettingsSectionKey(section) (registry_access.h), so the
// registry functions reach the same values. Keys compare without regard to case.
inline const QString kAppName = QStringLiteral("Quillon - ");

QString GetSetting(const QString& section, const QString& key,
                   const QString& defaultValue = QString());
void SaveSetting(const QString& section, const QString& key, const QString& value);
// Deleting a value that does not exist is silent.
void DeleteSetting(const QString& section, const QString& key);

} // namespace quillon::services
