/*
 * Writes the two checksum bytes of an image and keeps replaced checksums in the current user's
 * registry settings. Saving, reading and removing share one key and differ only in the entry name,
 * so a value is found again only under the name it was saved with. Writing to an image goes
 * through a change set, and success is reported only after its commit.
 */
#include "tools/kept_checksums.h"

#include "cart/rom_layout.h"
#include "cart/string_helpers.h"
#include "platform/file_change_set.h"
#include "platform/file_system.h"
#include "services/registry_access.h"

namespace quillon::tools {

QString checksumHex(int value)
{
    return QString::number(value, 16).toUpper();
}

QByteArray checksumBytes(int value)
{
    // Only the low 16 bits are kept: 0x12345 gives the bytes 23 45.
    return cart::LongToBytes(quint64(value) & 0xFFFF, 2, true);
}

QString keptChecksumKey()
{
    return services::SettingsSectionKey(kCrcsSection);
}

qint32 saveKeptChecksum(const QString& entryName, int oldChecksum)
{
    return services::RegSaveValue(services::HKEY_CURRENT_USER, keptChecksumKey(), entryName,
                                  checksumBytes(oldChecksum), services::REG_MULTI_SZ);
}

qint32 readKeptChecksum(const QString& entryName, QByteArray& value)
{
    std::optional<QByteArray> data;
    const qint32 result =
        services::RegGetValue(services::HKEY_CURRENT_USER, keptChecksumKey(), entryName, data);
    // Assigned on failure too, so bytes the caller held before don't pass for a kept checksum.
    value = result == 0 && data ? *data : QByteArray();
    return result;
}

qint32 removeKeptChecksum(const QString& entryName)
{
    return services::RegRemoveValue(services::HKEY_CURRENT_USER, keptChecksumKey(), entryName);
}

bool hasKeptChecksum(const QString& entryName)
{
    QByteArray value;
    return !entryName.isEmpty() && readKeptChecksum(entryName, value) == 0;
}

bool writeChecksumField(platform::BinaryFile& file, const QString& type, const QByteArray& bytes)
{
    return cart::WriteRomBytes(bytes, file, kChecksumPosition, type);
}

bool WriteChecksum(const QString& path, const QByteArray& bytes, QString* error)
{
    platform::FileChangeSet change;
    platform::BinaryFile* image = change.edit(path);
    if (!image) {
        *error = platform::writeFailure(path, change.errorString());
        return false;
    }
    // The type is read from the image opened for editing, and a failed write returns before the
    // commit.
    if (!writeChecksumField(*image, cart::GetRomType(*image), bytes)) {
        *error = platform::writeFailure(path, image->errorString());
        return false;
    }
    if (!change.commit()) {
        *error = platform::writeFailure(path, change.errorString());
        return false;
    }
    return true;
}

} // namespace quillon::tools
