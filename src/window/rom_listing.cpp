#include "window/rom_listing.h"

#include "cart/string_helpers.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace quillon::window {

QStringList folderPatterns(RomFilter filter)
{
    if (filter == RomFilter::AllFiles)
        return {QStringLiteral("*")};
    return {QStringLiteral("*.bin"), QStringLiteral("*.smd"), QStringLiteral("*.md"),
            QStringLiteral("*.1")};
}

QString zipPatterns(RomFilter filter)
{
    return filter == RomFilter::AllFiles ? QStringLiteral("*.*")
                                         : QStringLiteral("*.bin;*.smd;*.md;*.1");
}

QStringList listFolder(const QString& folder, const QStringList& patterns)
{
    // Without QDir::Hidden and QDir::System: no dot files, FIFOs, sockets or devices.
    const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    QStringList names;
    for (const QString& pattern : patterns) {
        if (pattern == QLatin1String("*")) {
            names.append(all);
            continue;
        }
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        for (const QString& name : all) {
            if (re.match(name).hasMatch())
                names.append(name);
        }
    }
    return names;
}

namespace {

// The text after the last "."; the whole name without one.
QString memberExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

} // namespace

QStringList insertMembersInOrder(const QStringList& arrivals, bool byName)
{
    auto sortsAfter = [](const QString& entry, const QString& name) {
        return cart::textCompare(entry, name) > 0;
    };
    if (byName) {
        // The list stays sorted, so the first entry sorting after the name is an upper bound.
        QStringList list;
        list.reserve(arrivals.size());
        for (const QString& name : arrivals) {
            auto at = std::upper_bound(
                list.begin(), list.end(), name,
                [&](const QString& n, const QString& e) { return sortsAfter(e, n); });
            list.insert(at, name);
        }
        return list;
    }
    struct Group
    {
        QString key;
        QStringList names;
    };
    std::vector<Group> groups;
    for (const QString& name : arrivals) {
        const QString key = memberExtension(name).toCaseFolded();
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.key == key; });
        if (group == groups.end()) {
            groups.push_back({key, {name}});
            continue;
        }
        auto at =
            std::upper_bound(group->names.begin(), group->names.end(), name,
                             [&](const QString& n, const QString& e) { return sortsAfter(e, n); });
        group->names.insert(at, name);
    }
    QStringList list;
    list.reserve(arrivals.size());
    for (const Group& g : groups)
        list.append(g.names);
    return list;
}

} // namespace quillon::window
