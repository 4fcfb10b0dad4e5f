#pragma once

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

} // namespace quillon::platform
