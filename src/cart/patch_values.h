#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Dynamic patches as stored in settings section "PATCH": one value per patch, named
// "<image file name>|<patch name>", holding "<position>|<new bytes>|<old bytes>" as raw bytes.
// The position is 1-based in the image file as it lies on disk, whatever its layout.
namespace quillon::cart {

inline const QString kPatchSection = QStringLiteral("PATCH");
inline constexpr char kPatchSeparator = '|';

struct DynamicPatch
{
    qint64 position = 0; // 1-based file position
    QByteArray newBytes;
    QByteArray oldBytes;

    // Whether the new bytes lie wholly inside a file of that length.
    bool liesWithin(qint64 fileLength) const;
    bool operator==(const DynamicPatch&) const = default;
};

enum class PatchValueError {
    None,
    MissingSeparator, // fewer than two "|"
    BadPosition,      // not a decimal number of at least 1
};

// The fields of a stored value. The position is the text before the first "|". When the rest
// has odd length 2n + 1 with "|" in its middle, the new bytes are its first n bytes and the old
// bytes its last n (right even when the bytes hold "|"); otherwise the new bytes run up to the
// next "|" and the old bytes are everything after it.
std::optional<DynamicPatch> parsePatchValue(const QByteArray& data,
                                            PatchValueError* error = nullptr);
// The stored form: position in decimal, "|", new bytes, "|", old bytes.
QByteArray formatPatchValue(const DynamicPatch& patch);

// The name of the value of a patch of an image (the bare file name as listed).
QString patchValueName(const QString& imageName, const QString& patchName);
// The image part of a value name (before the first "|"); std::nullopt without a "|".
std::optional<QString> patchImageOf(const QString& valueName);
// The patch name shown to the user (after the first "|"); std::nullopt without a "|".
std::optional<QString> patchNameOf(const QString& valueName);
// Whether a value belongs to an image: its image part equals the image's file name without
// regard to letter case.
bool patchBelongsTo(const QString& valueName, const QString& imageName);
// The value names of section "PATCH" that belong to an image, in the order given.
QStringList patchValuesOf(const QStringList& valueNames, const QString& imageName);
// The patch names of an image for a list: the value names sorted by ShellSortStrings, then the
// patch names of those that belong. Names without "|" are skipped.
QStringList sortedPatchNames(const QStringList& valueNames, const QString& imageName);

} // namespace quillon::cart
