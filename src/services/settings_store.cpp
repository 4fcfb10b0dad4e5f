/*
 * Keeps program settings as text in the registry and shows the user what happened when the store
 * was opened. SaveSetting writes REG_SZ only, but GetSetting also accepts REG_MULTI_SZ and
 * REG_BINARY, so values put there by the registry functions can be read too. A failed read or
 * another kind yields the caller's default.
 */
#include "services/settings_store.h"

#include "platform/ansi.h"
#include "platform/user_dialogs.h"
#include "services/registry_access.h"

#include <QStringDecoder>

// String values live in the registry as UTF-8 with one terminating zero byte.
namespace quillon::services {

using platform::Registry;

namespace {

// Decodes as UTF-8 first; one invalid sequence makes the whole value be decoded again in the 8-bit
// set, not just the bad bytes.
QString textOf(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error at once, instead of being
    // held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Bytes that another writer put there in the 8-bit character set.
    return utf8.hasError() ? platform::Ansi::toText(bytes) : text;
}

} // namespace

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    qint32 kind = 0;
    QByteArray data;
    if (Registry::current().readValue(HKEY_CURRENT_USER, SettingsSectionKey(section), key, &kind,
                                      &data) != platform::ERROR_SUCCESS)
        return defaultValue;
    // The terminators must go before decoding, or they would become characters of the text.
    // Chopping more bytes than there are leaves the data empty, so a value of no bytes reads as
    // empty text, not as the default.
    if (kind == REG_SZ)
        data.chop(1);
    else if (kind == REG_MULTI_SZ)
        data.chop(2);
    else if (kind != REG_BINARY)
        return defaultValue;
    return textOf(data);
}

void SaveSetting(const QString& section, const QString& key, const QString& value)
{
    QByteArray data = value.toUtf8();
    // GetSetting chops exactly this byte again, so the two must change together.
    data.append('\0');
    Registry::current().writeValue(HKEY_CURRENT_USER, SettingsSectionKey(section), key, REG_SZ,
                                   data);
}

void DeleteSetting(const QString& section, const QString& key)
{
    Registry::current().removeValue(HKEY_CURRENT_USER, SettingsSectionKey(section), key);
}

void ReportStoreNotices()
{
    for (const platform::StoreNotice& notice : Registry::current().takeNotices()) {
        // Every kind other than SetAside is worded as a store that can only be read, so a new kind
        // needs its own branch.
        if (notice.kind == platform::StoreNotice::SetAside)
            platform::MsgBox(QStringLiteral("The settings store in %1 was damaged. It was kept as "
                                            "%2 and a fresh store was started: your earlier "
                                            "settings are not in use.")
                                 .arg(notice.folder, notice.keptAs),
                             platform::kMsgExclamation);
        else
            platform::MsgBox(QStringLiteral("The settings store in %1 can only be read (%2). Your "
                                            "settings are in use, but changes to them will not "
                                            "be saved.")
                                 .arg(notice.folder, notice.reason),
                             platform::kMsgExclamation);
    }
}

} // namespace quillon::services
