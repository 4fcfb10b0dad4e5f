#pragma once

#include <QByteArrayView>
#include <QString>

// Path pieces and existence tests. Only "/" separates folders here; "\" is a legal name character.
namespace quillon::platform {

// Whether path names an existing regular file (isFile) or folder (!isFile), following links.
// Blanks around the path are ignored when the path as given does not exist; "" is neither.
bool FileOrDirExists(const QString& path, bool isFile);

// The folder part of path, without a trailing "/" except for the root; "" when there is none.
QString folderOf(const QString& path);
// The text after the last "/" (all of path when it holds none).
QString fileNameOf(const QString& path);
// folder with one "/" at its end; "" stays "".
QString withTrailingSep(const QString& folder);
// name inside folder.
QString joinPath(const QString& folder, const QString& name);

// Names are bytes here, and text holds only names that are valid UTF-8: the bytes of any other
// name read as U+FFFD, so the text would reach another file (its twin) or none.
// The text of a file name's bytes (UTF-8 here), a byte order mark at its start kept as one of
// its characters, so that the text names that file again.
QString fileNameText(QByteArrayView bytes);
// Writes fileNameText(bytes) at out, which has room for bytes.size() characters (no more are
// ever needed), and answers the end of what it wrote.
char16_t* writeFileNameText(char16_t* out, QByteArrayView bytes);
// Whether bytes come back unchanged from fileNameText: false for bytes that are not UTF-8.
bool fileNameSurvivesText(QByteArrayView bytes);
// nameSurvivesText: whether these bytes come back unchanged from their text.
bool nameSurvivesText(const QByteArray& name);
// textMayMissItsFile: whether a name read as text may stand for other bytes than its own (it holds
// U+FFFD). Such a name is refused rather than acted on as another file.
bool textMayMissItsFile(const QString& path);
// What a launch of such a name tells the user.
inline const QString kLongNameMessage =
    QStringLiteral("Error in long file name! Please, rename this ROM!");
// What a command says when it refuses such a name.
QString unheldNameNotice(const QString& path);

// "The file <path> cannot be written (<reason>)!"; without a reason "... cannot be written!".
QString writeFailure(const QString& path, const QString& reason);

} // namespace quillon::platform
