#pragma once

#include "cart/patch_values.h"
#include "tools/ips_patch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Dynamic patches in settings section "PATCH": listing, storing and removing the patches of an
// image, and the small text helpers of the patch editor.
namespace quillon::tools {

// The registry key of section "PATCH".
QString patchSectionKey();

// The patch names of an image (its file name as listed), in name order; empty when it has none.
QStringList ListRomPatches(const QString& entry);

// Stores a patch of an image under "<entry>|<patch name>"; the registry's result (0: stored).
qint32 saveDynamicPatch(const QString& entry, const QString& patchName,
                        const cart::DynamicPatch& patch);
// Removes the patch "<ENTRY>|<patch name>"; non-zero when there is none.
qint32 removeDynamicPatch(const QString& entry, const QString& patchName);

// The dynamic patch that IPS record number n makes of an image whose bytes are image: named
// baseName and n, with the bytes the record replaces; std::nullopt when the record does not lie
// wholly inside the image.
struct ImportedPatch
{
    QString name;
    cart::DynamicPatch patch;
};
std::optional<ImportedPatch> patchFromIps(const IpsRecord& record, int n, const QByteArray& image,
                                          const QString& baseName);

// Every byte as two upper-case hexadecimal digits, nothing between them.
QString BytesToHexText(const QByteArray& bytes);
// The leading hexadecimal digits of text as a number (0 without any); a number too big for 63
// bits reads as the largest one.
qint64 readHexPosition(const QString& text);
// Hexadecimal digit pairs read from the left, one byte each (an odd last digit is dropped).
// Backspace characters are skipped.
QByteArray hexPairsToBytes(const QString& text);
// "<size> bytes (<megabits> Megabits)", the numbers with thousands separators.
QString fileSizeCaption(qint64 size);
// Whether answer is exactly the decimal text of its own number; the number in value.
bool readsBackAsNumber(const QString& answer, qint64& value);

} // namespace quillon::tools
