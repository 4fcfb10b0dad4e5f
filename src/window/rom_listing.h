#pragma once

#include <QString>
#include <QStringList>

// How the ROM list is gathered: folder listings by pattern, archive members, the orders.
namespace quillon::window {

// The two rows of the "Sho&w" filter.
enum class RomFilter { AllFiles, RomFiles };

// Folder patterns of a filter, queried in this order ("*" lists names with or without a dot).
QStringList folderPatterns(RomFilter filter);
// The pattern text handed to the archive listing ("*.*" means every member).
QString zipPatterns(RomFilter filter);

// Names of the regular, non-hidden files of folder: for each pattern in turn, those that match
// it without regard to case, in the order the file system gives them. The folder is read once.
QStringList listFolder(const QString& folder, const QStringList& patterns);

} // namespace quillon::window
