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

// name where the build tree keeps it (programFolder, or ../lib for the module) when it is
// there, else in the installed folder of its kind; empty when none holds it.
QString shippedFile(const QString& programFolder, ShippedKind kind, const QString& name);

} // namespace quillon::platform
