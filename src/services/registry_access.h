#pragma once

#include "platform/registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The registry functions over the settings store and the few keys beside it. Data are byte
// strings (one byte per character); results are the registry's codes (0 for success).
namespace quillon::services {

using platform::HKEY;
using platform::HKEY_CLASSES_ROOT;
using platform::HKEY_CURRENT_USER;
using platform::REG_BINARY;
using platform::REG_DWORD;
using platform::REG_MULTI_SZ;
using platform::REG_SZ;

// The store's root key under HKEY_CURRENT_USER; the application's key sits below it.
inline const QString kSettingsRootKey = QStringLiteral("Software\\Quillon\\");

// The key path of a settings section: the root key, "Quillon - ", "\" and the section.
QString SettingsSectionKey(const QString& section);

// Reads one value. Kinds 1 and 7 lose their terminating one or two bytes, kind 3 keeps all;
// another kind answers -1. value is nothing unless the answer is 0.
qint32 RegGetValue(HKEY root, const QString& keyPath, const QString& valueName,
                   std::optional<QByteArray>& value);
// Creates the key path and writes value as kind 1 or 7 (with its terminators).
qint32 RegSaveValue(HKEY root, const QString& keyPath, const QString& valueName,
                    const QByteArray& value, qint32 kind);
// Non-zero when the key or value is missing.
qint32 RegRemoveValue(HKEY root, const QString& keyPath, const QString& valueName);
// True when at least one name was listed: names then holds exactly the key's value names in
// their order. A missing or empty key answers False and leaves names as it was.
bool RegListValueNames(HKEY root, const QString& keyPath, QStringList& names);

// The read used by RegGetValue on an open key: the data as stored, terminators included.
qint32 RegQueryValueData(HKEY key, const QString& valueName, std::optional<QByteArray>& value);
// The write used by RegSaveValue: kind 1 appends one zero byte, kind 7 two; kind 3 writes the
// bytes as they are and kind 4 exactly four bytes.
qint32 RegSetValueData(HKEY key, const QString& valueName, qint32 kind, const QByteArray& value);
// Creates every missing key along the path.
qint32 CreateRegKey(HKEY root, const QString& keyPath);

} // namespace quillon::services
