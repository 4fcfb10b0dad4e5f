#pragma once

#include <QString>
#include <QStringList>

// How the ROM list is gathered: folder listings by filter, archive members, the orders.
namespace quillon::window {

// The two rows of the "Sho&w" filter.
enum class RomFilter { AllFiles, RomFiles };

// The pattern text handed to the archive listing ("*.*" means every member).
QString zipPatterns(RomFilter filter);

// Names of the regular, non-hidden files of folder that the filter shows, the folder read once.
// All files: every name, in the order the file system gives them. Rom files: for each of the
// patterns "*.bin", "*.smd", "*.md", "*.1" in turn, the names that match it without regard to
// case, each group in the order the file system gives them.
QStringList listFolder(const QString& folder, RomFilter filter);

} // namespace quillon::window
