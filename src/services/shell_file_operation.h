#pragma once

#include <QString>

class QWidget;

namespace quillon::services {

// Copies ("copy"), moves ("move"), deletes ("del") or renames ("ren") the file source with the
// confirmations of platform::FileOps, and reports a failure itself. source may hold several
// paths separated by NUL characters; for "del" target is empty; for "move" it may be a folder.
// A delete with Shift held deletes for good. Answers whether the operation was done; any other
// operation word answers false and does nothing. A cancel by the user answers false silently.
bool ShellFileOperation(const QString& source, const QString& target, QWidget* owner,
                        const QString& operation);

} // namespace quillon::services
