/*
 * Reads, writes, lists and removes registry values as byte strings, adding the terminators of text
 * kinds on the way in and cutting them on the way out. RegGetValue and RegSaveValue work from a
 * root and a path: they open the key, leave the data to RegQueryValueData or RegSetValueData, and
 * close the key again. Those two work on a key the caller has opened and leave it open. Results
 * are passed on as codes, apart from RegListValueNames, which folds failure and an empty key into
 * false.
 */
#include "services/registry_access.h"

#include "services/settings_store.h"

namespace quillon::services {

using platform::Registry;

namespace {

// The data less the terminators of its kind; shorter data gives the empty text.
QByteArray withoutTerminators(const QByteArray& data, qint32 kind)
{
    // Kinds other than these two lose nothing. "ab" plus one zero byte under REG_SZ gives "ab"; a
    // single byte under REG_MULTI_SZ gives the empty text.
    const qsizetype drop = kind == REG_SZ ? 1 : kind == REG_MULTI_SZ ? 2 : 0;
    return data.size() > drop ? data.left(data.size() - drop) : QByteArray();
}

} // namespace

QString SettingsSectionKey(const QString& section)
{
    // The blank that ends kAppName is part of the path: without it, values already stored would no
    // longer be found.
    return kSettingsRootKey + kAppName + QLatin1Char('\\') + section;
}

qint32 RegQueryValueData(HKEY key, const QString& valueName, std::optional<QByteArray>& value)
{
    value.reset();
    qint32 kind = 0;
    QByteArray data;
    const qint32 code = Registry::current().queryValue(key, valueName, &kind, &data);
    if (code != platform::ERROR_SUCCESS)
        return code;
    // REG_DWORD is refused here although RegSetValueData can write it; value then stays nothing.
    if (kind != REG_SZ && kind != REG_BINARY && kind != REG_MULTI_SZ)
        return -1;
    value = data;
    return code;
}

qint32 RegGetValue(HKEY root, const QString& keyPath, const QString& valueName,
                   std::optional<QByteArray>& value)
{
    value.reset();
    Registry& registry = Registry::current();
    HKEY key = 0;
    // A failed open leaves no key, and the read below answers the registry's code.
    registry.openKey(root, keyPath, &key);
    // A key still 0 is the sign of a failed open, and it is reported as not found whatever openKey
    // answered.
    qint32 code = key ? RegQueryValueData(key, valueName, value) : platform::ERROR_FILE_NOT_FOUND;
    if (code == platform::ERROR_SUCCESS && value) {
        qint32 kind = 0;
        // RegQueryValueData does not hand back the kind, so it is asked for again, without the
        // data, to learn how many terminators to cut.
        registry.queryValue(key, valueName, &kind, nullptr);
        *value = withoutTerminators(*value, kind);
    }
    if (key)
        registry.closeKey(key);
    return code;
}

qint32 RegSetValueData(HKEY key, const QString& valueName, qint32 kind, const QByteArray& value)
{
    QByteArray data = value;
    switch (kind) {
    case REG_SZ:
        data.append('\0');
        break;
    case REG_MULTI_SZ:
        data.append(2, '\0');
        break;
    case REG_BINARY:
        break;
    case REG_DWORD:
        if (data.size() != 4)
            return platform::ERROR_INVALID_PARAMETER;
        break;
    default:
        return platform::ERROR_INVALID_PARAMETER;
    }
    return Registry::current().setValue(key, valueName, kind, data);
}

qint32 RegSaveValue(HKEY root, const QString& keyPath, const QString& valueName,
                    const QByteArray& value, qint32 kind)
{
    // A store that can only be read refuses the write here already.
    if (const qint32 created = CreateRegKey(root, keyPath);
        created == platform::ERROR_ACCESS_DENIED)
        return created;
    Registry& registry = Registry::current();
    HKEY key = 0;
    // Only a denied access ends the call above. After another creation failure this open decides,
    // and its code is the one the caller gets.
    const qint32 opened = registry.openKey(root, keyPath, &key);
    if (opened != platform::ERROR_SUCCESS)
        return opened;
    const qint32 code = RegSetValueData(key, valueName, kind, value);
    registry.closeKey(key);
    return code;
}

qint32 RegRemoveValue(HKEY root, const QString& keyPath, const QString& valueName)
{
    return Registry::current().removeValue(root, keyPath, valueName);
}

bool RegListValueNames(HKEY root, const QString& keyPath, QStringList& names)
{
    Registry& registry = Registry::current();
    HKEY key = 0;
    if (registry.openKey(root, keyPath, &key) != platform::ERROR_SUCCESS)
        return false;
    // One read of all names: the listing is the key at one moment, even while another copy
    // of the program writes.
    QStringList listed;
    const qint32 code = registry.valueNames(key, &listed);
    // Closed before the code is looked at, so neither return below leaves the key open.
    registry.closeKey(key);
    if (code != platform::ERROR_SUCCESS || listed.isEmpty())
        return false;
    names = listed;
    return true;
}

qint32 CreateRegKey(HKEY root, const QString& keyPath)
{
    Registry& registry = Registry::current();
    HKEY key = 0;
    const qint32 code = registry.createKey(root, keyPath, &key);
    // createKey hands back an open key on success; only its existence is wanted here.
    if (code == platform::ERROR_SUCCESS)
        registry.closeKey(key);
    return code;
}

} // namespace quillon::services
