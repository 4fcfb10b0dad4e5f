#include "window/rom_listing.h"

#include "platform/folder_entries.h"

#include <array>

namespace quillon::window {

namespace {

// The "Rom files" patterns "*.bin", "*.smd", "*.md", "*.1" as the endings they ask for. No name
// has two of them, so each name goes to at most one group.
const std::array<QLatin1StringView, 4> kRomEndings = {
    QLatin1StringView(".bin"), QLatin1StringView(".smd"), QLatin1StringView(".md"),
    QLatin1StringView(".1")};

} // namespace

QString zipPatterns(RomFilter filter)
{
    return filter == RomFilter::AllFiles ? QStringLiteral("*.*")
                                         : QStringLiteral("*.bin;*.smd;*.md;*.1");
}

QStringList listFolder(const QString& folder, RomFilter filter)
{
    QStringList names;
    if (filter == RomFilter::AllFiles) {
        platform::forEachRegularFile(folder,
                                     [&names](QString&& name) { names.append(std::move(name)); });
        return names;
    }
    std::array<QStringList, kRomEndings.size()> groups;
    platform::forEachRegularFile(folder, [&groups](QString&& name) {
        for (std::size_t k = 0; k < kRomEndings.size(); ++k) {
            if (name.endsWith(kRomEndings[k], Qt::CaseInsensitive)) {
                groups[k].append(std::move(name));
                return;
            }
        }
    });
    qsizetype count = 0;
    for (const QStringList& group : groups)
        count += group.size();
    names.reserve(count);
    for (QStringList& group : groups)
        names.append(std::move(group));
    return names;
}

} // namespace quillon::window
