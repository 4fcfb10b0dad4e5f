#pragma once

#include <QString>

// The program's "current folder": set where the program moves to another folder (start-up, an
// emulator run) and read where a default folder is needed. The real working folder of the
// process never changes.
namespace quillon::platform {

// The current folder without a trailing "/" (except for "/"); at first the folder the program
// was started in.
QString ProcessFolder();
// Makes folder (made absolute against the current value) the current folder; "" is ignored.
void setProcessFolder(const QString& folder);

// path made absolute against ProcessFolder(); "" stays "".
QString absoluteFromProcessFolder(const QString& path);

} // namespace quillon::platform
