#pragma once

#include <QString>

// The two interface-lock values, kept beside the settings store (not inside "Quillon - "), so
// the settings commands never touch them.
namespace quillon::interface {

// Key path of the lock values under the current user's hive.
inline const QString kLockKeyPath = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion");
inline const QString kLockPasswordValue = QStringLiteral("genpass");
inline const QString kLockMenuValue = QStringLiteral("genmenu");

// "" when the value is absent.
QString GetLockValue(const QString& name);
void SaveLockValue(const QString& name, const QString& value);
void DeleteLockValue(const QString& name);

} // namespace quillon::interface
