#pragma once

#include <QString>

// Opening a file by its path and launching it: the start with a path and the favorites.
namespace quillon::sessions {

class LaunchSequence;

// The path a text names: double quotes are taken out only when the text as given names no
// file (quotes are legal in file names here); a relative path counts from the current folder.
QString romPathFromText(const QString& text);

// OpenAndLaunchRom: makes the file's folder the current location, selects the file, loads its
// options and countries, shows the window and runs the Launch command. "The specified ROM
// doesn't exist!" and false when the file cannot be opened or is not listed there.
bool OpenAndLaunchRom(LaunchSequence& sequence, const QString& text);

} // namespace quillon::sessions
