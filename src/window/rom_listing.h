#pragma once

#include "services/zip_access.h"
#include "widgets/entry_list.h"

#include <QString>
#include <QStringList>

#include <functional>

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
widgets::EntryTexts listFolder(const QString& folder, RomFilter filter);

// The order a rebuild put the ROM list in.
enum class ListOrder { Unknown, FolderByName, FolderByType, ArchiveByName, ArchiveByType };

struct ListLayout
{
    ListOrder order = ListOrder::Unknown;
    // In an archive's type order: where each extension group lies.
    services::ZipTypeGroups groups;
};

// The first row, in a list of count entries laid out so, whose entry equals name as its order
// compares them (textCompare of the name, and in type order of the extension first), -1 when
// there is none; entryAt(row) is the row's text. A halving, within the name's extension group
// in an archive's type order. In an unknown order every entry is compared, name and entry with
// their blanks removed.
int findInListOrder(const ListLayout& layout, int count, const std::function<QString(int)>& entryAt,
                    const QString& name);

} // namespace quillon::window
