#pragma once

#include "window/pane_status.h"

#include <QString>
#include <QStringList>

// The emulators' save files of an image and the lines that stand for them in "Saved Games:".
namespace quillon::sessions {

inline const QString kGenecystState = QStringLiteral("Genecyst State");
inline const QString kGenecystSnapshots = QStringLiteral("Genecyst Snapshots:");
inline const QString kGenEmState = QStringLiteral("GenEm State");
inline const QString kKGenState = QStringLiteral("KGen State");
inline const QString kKGenSnapshots = QStringLiteral("KGen Snapshots:");
using window::kNoSavedGames;
inline const QString kShortPathError = QStringLiteral("ERROR!");
inline const QString kSnapshotPrefix = QStringLiteral(" - ");

// Where an image's save files live. Without 8.3 names the short path is the long one, so the
// GenEm and KGen names use the image's own stem ("Sonic The Hedgehog.sav").
struct SaveFileNames
{
    QString longStem;   // the image path without its file name's extension
    QString shortStem;  // the same for the short path
    QString shortName;  // the file-name part of the short stem
    QString kgenFolder; // the "KGen" setting up to and including its last "/"
};

// The path without the extension of its file-name part (the whole path without a ".").
QString stemOf(const QString& path);
SaveFileNames saveFileNames(const QString& imagePath, const QString& shortPath,
                            const QString& kgenSetting);

// The box lines, in the order of the search: Genecyst state and snapshots, then ("ERROR!" and
// stop when shortPath is empty) the GenEm state, then, with a KGen path, its state and
// snapshots. Empty when nothing was found.
QStringList savedGameLines(const QString& imagePath, const QString& shortPath,
                           const QString& kgenSetting);

// The file a line stands for; "" for headers and other lines. Snapshot lines name a file in
// the KGen folder when they end in "kss" (any case), else in currentFolder.
QString savedGameFile(const QString& line, const QString& imagePath, const QString& shortPath,
                      const QString& kgenSetting, const QString& currentFolder);

// Files in folder whose names match pattern ("?" one character, "*" any run), in any letter
// case, in the order the directory gives them. literalPrefix is matched as plain text.
QStringList findFiles(const QString& folder, const QString& literalPrefix, const QString& pattern);

} // namespace quillon::sessions
