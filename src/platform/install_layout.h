#pragma once

#include <QString>

namespace quillon::platform {

// The kinds of files that ship with the program. In the build tree they sit beside the
// program (the unzip module in ../lib); an installed program keeps them in the freedesktop
// folders under its prefix, found relative to its own folder so any prefix works.
enum class ShippedKind {
    Module,        // lib/quillon
    Documentation, // share/doc/quillon
    Data,          // share/quillon
};

// The installed folder of that kind for a program in programFolder.
QString installedFolder(const QString& programFolder, ShippedKind kind);

// name in programFolder when it is there, else in the installed folder of its kind; empty
// when neither holds it.
QString shippedFile(const QString& programFolder, ShippedKind kind, const QString& name);

} // namespace quillon::platform
