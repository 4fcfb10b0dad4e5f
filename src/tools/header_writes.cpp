/*
 * Writes header fields into an image as one change. WriteHeaderFields opens the image in a
 * FileChangeSet, sends the texts through writeHeaderText and the flag through WriteSplitFlag, and
 * commits last. The first failure skips the remaining writes and returns before the commit. The
 * error pointer must not be null.
 */
#include "tools/header_writes.h"

#include "cart/header_fields.h"
#include "cart/rom_layout.h"
#include "platform/ansi.h"
#include "platform/file_change_set.h"
#include "platform/file_system.h"

namespace quillon::tools {

QByteArray headerFieldBytes(const QString& text, int width)
{
    // The last argument cuts longer text: at width 3, "U" gains two blanks and "UEJA" becomes
    // "UEJ".
    return platform::Ansi::fromText(text).leftJustified(width, ' ', true);
}

bool writeHeaderText(platform::BinaryFile& file, qint64 pos, const QString& text, int width,
                     const QString& type)
{
    return cart::WriteRomBytes(headerFieldBytes(text, width), file, pos, type);
}

bool WriteSplitFlag(platform::BinaryFile& file, bool split)
{
    return file.write(kSplitFlagFilePos, QByteArray(1, split ? cart::kSmdSplitFlag : '\0'));
}

bool WriteHeaderFields(const QString& path, const HeaderFields& fields, QString* error)
{
    platform::FileChangeSet change;
    platform::BinaryFile* image = change.edit(path);
    if (!image) {
        *error = platform::writeFailure(path, change.errorString());
        return false;
    }
    // Read once before the first write, so all texts go through the same layout.
    const QString type = cart::GetRomType(*image);
    bool ok = writeHeaderText(*image, cart::kCountriesPos, fields.countries,
                              int(cart::kCountriesSize), type);
    if (ok && fields.domestic)
        ok = writeHeaderText(*image, cart::kDomesticNamePos, *fields.domestic,
                             int(cart::kGameNameSize), type);
    if (ok && fields.overseas)
        ok = writeHeaderText(*image, cart::kOverseasNamePos, *fields.overseas,
                             int(cart::kGameNameSize), type);
    if (ok && fields.split)
        ok = WriteSplitFlag(*image, *fields.split);
    if (!ok) {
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
