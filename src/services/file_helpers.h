#pragma once

#include "platform/file_system.h"

#include <QString>
#include <QStringList>

#include <vector>

class QLineEdit;
class QWidget;

// Small file-system and input helpers shared by the windows and the image model. None of them
// shows a message.
namespace quillon::services {

using platform::FileOrDirExists;

// location (the current folder or ZIP archive) with a "/" at its end.
QString GetCurrentFolder(const QString& location);

// The mount point holding path, with a "/" at its end ("/" for the root file system); "" for an
// empty or relative path. A path that does not exist yet counts on its nearest existing folder.
QString GetDriveRoot(const QString& path);

// There are no short names here: shortPath receives the absolute path when it exists (file or
// folder), "" when it does not or when it holds a control character (below 0x20, or 0x7F).
// Relative paths count from the program's current folder.
void GetShortPath(const QString& longPath, QString& shortPath);
QString GetShortPath(const QString& longPath);

// Free bytes for the user on the file system holding root; 0 when it cannot be asked.
qint64 GetDiskFreeBytes(const QString& root);
// The same for the file system holding path; -1 when it cannot be asked.
qint64 FreeBytesIn(const QString& path);
// The allocation unit of the file system holding path, in bytes; 0 when it cannot be asked.
qint64 GetClusterSize(const QString& path);

// True when path is a regular file whose first four bytes are "PK", 3, 4.
bool IsZipArchive(const QString& path);

// Sorts names by extension (from the last ".", the "." included; "" without one), letter case
// ignored; names of one extension are put in name order.
void SortByExtension(QStringList& names);
// The order SortByExtension puts names in: the k-th sorted name is names[order[k]].
std::vector<quint32> ExtensionSortOrder(const std::vector<QStringView>& names);
// The same of names in UTF-8.
std::vector<quint32> ExtensionSortOrderUtf8(const std::vector<QByteArrayView>& names);
// The extension SortByExtension orders by.
QStringView extensionSortKey(QStringView name);

// Extracts the further volumes of the split set whose first volume is file (base.2, base.3, ...
// up to base.255) from archive into folder, each under exactly that name, up to the first one
// that cannot be extracted. base is file's name inside folder when file lies in folder (so a
// member in a subfolder of the archive keeps its subfolder), else the name after the last "/".
// Answers the message of a volume that the archive holds but that could not be extracted (no
// space, damaged, ...); "" when the walk ended at the first volume the archive does not hold.
QString ExtractSplitVolumes(const QString& file, const QString& folder, const QString& archive);

// Virtual-key codes of the keys that can be asked.
constexpr int kVkShift = 16;
constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;
// Whether the key is down now; only Shift, Ctrl and Alt are known, others answer false.
bool IsKeyPressed(int virtualKey);

// The enabled widget under the mouse cursor; nullptr over no window of ours.
QWidget* GetWindowUnderCursor();

// Key codes of a key-press: anything but "0" to "9" and Backspace (8) becomes 0.
void DigitsOnlyKeyFilter(int& keyAscii);
// Lets only digits be typed into edit: keys that produce other text are dropped; editing and
// navigation keys, shortcuts and pastes of digits work as usual.
void installDigitsOnlyFilter(QLineEdit* edit);

// True when every character is 0-9, A-F, a-f or Backspace (8); true for "".
bool IsHexText(const QString& text);

// value cut down to places decimals (0 to 9): floor(value * 10^places) / 10^places.
void TruncateDecimals(double& value, int places);

} // namespace quillon::services
