/*
 * Finds the save files that belong to an image, turns them into text lines, and turns such a line
 * back into a file path. Both directions derive their names through saveFileNames, so they need
 * the same paths and setting for a line to lead back to its file. State files are looked up by
 * exact name and snapshots by wildcard; both searches end in findFiles, which reads the folder
 * anew on each call.
 */
#include "sessions/saved_games.h"

#include "platform/file_system.h"
#include "platform/text_rules.h"

#include <QDir>
#include <QRegularExpression>

namespace quillon::sessions {

namespace {

// Characters other than the two wildcards are escaped one by one, so the dot in "*.kss" stays a
// plain dot and the result is ".*\.kss".
QString wildcardToRegex(const QString& pattern)
{
    QString out;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('?')) {
            out += QLatin1Char('.');
        } else if (c == QLatin1Char('*')) {
            out += QStringLiteral(".*");
        } else {
            out += QRegularExpression::escape(QString(c));
        }
    }
    return out;
}

// The first file of that exact name in any letter case; "" when there is none.
QString existingFile(const QString& path)
{
    // With an empty pattern the whole file name is matched as plain text. The result carries the
    // name as the directory spells it, so a search for "sonic.sav" can return "Sonic.SAV".
    const QStringList found =
        findFiles(platform::folderOf(path), platform::fileNameOf(path), QString());
    return found.isEmpty() ? QString() : platform::joinPath(platform::folderOf(path), found[0]);
}

void addSnapshots(QStringList& lines, const QString& header, const QStringList& files)
{
    // A header is left out when it would have no files beneath it.
    if (files.isEmpty()) {
        return;
    }
    lines << header;
    for (const QString& file : files) {
        lines << kSnapshotPrefix + file;
    }
}

QStringList genecystSnapshots(const QString& longStem)
{
    QStringList files =
        findFiles(platform::folderOf(longStem),
                  platform::fileNameOf(longStem) + QStringLiteral("."), QStringLiteral("gs?"));
    // The pattern "gs?" also matches "gsv", the state file, which has a line of its own.
    // "Sonic.gs0" stays in the list and "Sonic.gsv" is taken out.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QString& f) {
                                   return f.right(3).compare(QStringLiteral("gsv"),
                                                             Qt::CaseInsensitive) == 0;
                               }),
                files.end());
    return files;
}

} // namespace

QStringList findFiles(const QString& folder, const QString& literalPrefix, const QString& pattern)
{
    if (folder.isEmpty() || !platform::FileOrDirExists(folder, false)) {
        return {};
    }
    // The anchors make the expression cover the whole name; without them "sonic.sav" would also
    // match "sonic.sav.old".
    const QRegularExpression match(QStringLiteral("^") + QRegularExpression::escape(literalPrefix) +
                                       wildcardToRegex(pattern) + QStringLiteral("$"),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        if (match.match(name).hasMatch()) {
            out << name;
        }
    }
    return out;
}

QString stemOf(const QString& path)
{
    // The dot is sought in the file name alone, so one in a folder name is not taken for an
    // extension: "/roms/sonic.bin" loses its last 4 characters, while "/roms.v1/sonic" comes back
    // whole.
    const QString name = platform::fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return path;
    }
    return path.left(path.size() - (name.size() - dot));
}

SaveFileNames saveFileNames(const QString& imagePath, const QString& shortPath,
                            const QString& kgenSetting)
{
    SaveFileNames names;
    names.longStem = stemOf(imagePath);
    names.shortStem = stemOf(shortPath);
    names.shortName = platform::fileNameOf(names.shortStem);
    // The slash is kept so that a file name can be appended directly: "/emu/kgen.exe" gives
    // "/emu/". A setting without a slash gives an empty folder, which callers treat as no place to
    // search.
    const qsizetype slash = kgenSetting.lastIndexOf(QLatin1Char('/'));
    names.kgenFolder = slash < 0 ? QString() : kgenSetting.left(slash + 1);
    return names;
}

QStringList savedGameLines(const QString& imagePath, const QString& shortPath,
                           const QString& kgenSetting)
{
    const SaveFileNames names = saveFileNames(imagePath, shortPath, kgenSetting);
    QStringList lines;
    if (!existingFile(names.longStem + QStringLiteral(".gsv")).isEmpty()) {
        lines << kGenecystState;
    }
    addSnapshots(lines, kGenecystSnapshots, genecystSnapshots(names.longStem));
    // The remaining names all build on the short path, so the search ends here. Genecyst lines
    // already found stay in front of the error line.
    if (shortPath.isEmpty()) {
        lines << kShortPathError;
        return lines;
    }
    if (!existingFile(names.shortStem + QStringLiteral(".sav")).isEmpty()) {
        lines << kGenEmState;
    }
    if (!kgenSetting.isEmpty()) {
        if (!names.kgenFolder.isEmpty() &&
            !existingFile(names.kgenFolder + names.shortName + QStringLiteral(".ksb")).isEmpty()) {
            lines << kKGenState;
        }
        // The first five characters of the short name select the snapshots, so "sonicthe" looks
        // for "sonic*.kss". An empty folder makes findFiles return nothing.
        addSnapshots(lines, kKGenSnapshots,
                     findFiles(names.kgenFolder, names.shortName.left(5), QStringLiteral("*.kss")));
    }
    return lines;
}

QString savedGameFile(const QString& line, const QString& imagePath, const QString& shortPath,
                      const QString& kgenSetting, const QString& currentFolder)
{
    const SaveFileNames names = saveFileNames(imagePath, shortPath, kgenSetting);
    if (line == kGenecystState) {
        return existingFile(names.longStem + QStringLiteral(".gsv"));
    }
    if (line == kGenEmState) {
        return existingFile(names.shortStem + QStringLiteral(".sav"));
    }
    if (line == kKGenState) {
        return names.kgenFolder.isEmpty()
                   ? QString()
                   : existingFile(names.kgenFolder + names.shortName + QStringLiteral(".ksb"));
    }
    // Headers, the error line and the line for no saved games lack the prefix and end here.
    if (!line.startsWith(kSnapshotPrefix)) {
        return QString();
    }
    // Unlike the state files, a snapshot's path is put together without looking on disk, so the
    // file may have gone since it was listed. The line holds just a file name, so currentFolder
    // must be the folder the image is in.
    const QString file = line.mid(kSnapshotPrefix.size());
    if (line.right(3).compare(QStringLiteral("kss"), Qt::CaseInsensitive) == 0) {
        return names.kgenFolder.isEmpty() ? QString() : names.kgenFolder + file;
    }
    return platform::withTrailingSep(currentFolder) + file;
}

} // namespace quillon::sessions
