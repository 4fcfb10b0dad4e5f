#pragma once

#include "platform/binary_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The header fields that the header editor and the properties dialog write back.
namespace quillon::tools {

// The split flag lies at this 1-based file position of an interleaved image: byte 2 of its SMD
// header, written raw, whatever the layout.
inline constexpr qint64 kSplitFlagFilePos = 3;
inline constexpr int kMaxCountryLocks = 3;

inline const QString kSplitFlagNotice = QStringLiteral(
    "Be careful, change the splitted rom byte can prevent the rom from working! Note that the "
    "last rom of the series MUST have this byte set to false!");

// text as header bytes (Ansi), padded on the right with blanks to width and never longer.
QByteArray headerFieldBytes(const QString& text, int width);

// Writes the text, padded to width, at logical position pos through the layout of type. False
// when the file refuses the write.
bool writeHeaderText(platform::BinaryFile& file, qint64 pos, const QString& text, int width,
                     const QString& type);

// 0x40 when split, else 0, at the raw file position of the split flag.
bool WriteSplitFlag(platform::BinaryFile& file, bool split);

// What a header form writes back: the country letters always, each name and the split flag
// only when given. Names and letters are padded with blanks to their fields' widths.
struct HeaderFields
{
    QString countries;
    std::optional<QString> domestic;
    std::optional<QString> overseas;
    std::optional<bool> split;
};

// Writes fields into the image at path, through its layout (the split flag raw at its file
// position): all of them, or none when one fails. The image keeps its names (links) and its
// other bytes. False with the failure's text in error.
bool WriteHeaderFields(const QString& path, const HeaderFields& fields, QString* error);

} // namespace quillon::tools
