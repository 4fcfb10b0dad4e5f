#include "window/rom_listing.h"

#include <QDir>
#include <QRegularExpression>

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

} // namespace quillon::window
