#pragma once

#include <QString>

#include <functional>

namespace quillon::platform {

// Calls take with the name of each regular file of folder that is not hidden (its name does not
// begin with "."), in the order the file system gives them. A symbolic link counts as what it
// points to: a link to a regular file is listed, a dangling one is not. The type of an entry is
// taken from the folder itself; only an entry the file system gives no type for, or a link, is
// looked up. Names are decoded as QFile::decodeName does; a name whose bytes its text cannot
// hold (not valid in the locale's encoding) is left out, as that text would name another file or
// none. False when the folder cannot be read.
bool forEachRegularFile(const QString& folder, const std::function<void(QString&& name)>& take);

} // namespace quillon::platform
