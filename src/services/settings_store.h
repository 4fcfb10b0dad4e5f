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

// Opens the store and tells the user, once, what opening it did: a damaged store kept under
// another name, or a store that can only be read. The start-up calls it before anything else.
void ReportStoreNotices();

} // namespace quillon::services
