#pragma once

#include <QString>

namespace quillon::services {

// target (a name or a path) with the extension that matches the layout of the image at
// sourcePath: "bin", "smd", "md" or "1"; for a file of no image layout, and for a later volume
// of a split set, the source's own extension in lower case. A target without an extension gets
// one; an image extension ("smd", "bin", "md", "mgd") is replaced; any other stays and the new
// one follows it. Only the file name part of target is looked at. A source without an
// extension and of no image layout leaves target as it is. ok is false (target unchanged)
// when the source cannot be read.
QString MatchRomExtension(const QString& target, const QString& sourcePath, bool* ok = nullptr);

} // namespace quillon::services
