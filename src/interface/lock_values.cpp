/*
 * Keeps the lock values as 8-bit text in the registry, converting on the way in and out; a
 * character outside that set is stored as '?'.
 */
#include "interface/lock_values.h"

#include "platform/ansi.h"
#include "services/registry_access.h"

namespace quillon::interface {

QString GetLockValue(const QString& name)
{
    std::optional<QByteArray> value;
    // A failed read and an absent value give the same result.
    if (services::RegGetValue(services::HKEY_CURRENT_USER, kLockKeyPath, name, value) != 0 ||
        !value)
        return QString();
    return platform::Ansi::toText(*value);
}

void SaveLockValue(const QString& name, const QString& value)
{
    services::RegSaveValue(services::HKEY_CURRENT_USER, kLockKeyPath, name,
                           platform::Ansi::fromText(value), services::REG_SZ);
}

void DeleteLockValue(const QString& name)
{
    services::RegRemoveValue(services::HKEY_CURRENT_USER, kLockKeyPath, name);
}

} // namespace quillon::interface
