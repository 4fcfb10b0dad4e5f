#pragma once

#include "platform/binary_file.h"

#include <QString>

class QWidget;

// The two checks the status refresh runs on a newly selected image: its embedded SMD headers,
// then its size against the header. Both may ask the user to repair the image.
namespace quillon::services {

// Section "Cartridge" value <entry>.shutup: "1" silences the invalid-size warning.
inline const QString kShutUpSuffix = QStringLiteral(".shutup");

// file: the selected file, open (read-write unless it is read-only); entryName: the entry as
// listed, which names the per-image value; readOnly: the read-only marker. A file opened for
// reading only counts as read-only. On return file is open on the selected file with the mode
// it had. Answers false when a volume could not be opened or a repair could not be written.
bool CheckSmdHeaders(platform::BinaryFile& file, const QString& entryName, bool readOnly,
                     QWidget* owner = nullptr);

// The cartridge size of the image against the size its header states; on a difference offers
// "&Fix header" and, where the layout allows it, "&Truncate". Answers false when a repair
// could not be written.
bool CheckRomSizeAgainstHeader(platform::BinaryFile& file, bool readOnly, QWidget* owner = nullptr);

} // namespace quillon::services
