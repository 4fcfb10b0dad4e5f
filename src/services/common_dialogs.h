#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The folder browser and the Open and Save As dialogs, over platform::dialogs(). Filters are in
// the form "Text|*.a;*.b|Text|*.c". Every result has its blanks trimmed and is "" on cancel.
namespace quillon::services {

// Extra flags of ShowOpenDialog.
constexpr int kOfnReadOnly = 0x1;
constexpr int kOfnAllowMultiSelect = 0x200;

// Whether ShowSaveDialog asks before an existing file is chosen. Either way the file stays
// where it is: the caller's new file takes its place only once it is complete.
enum class SaveChoice {
    AskBeforeReplacing, // the dialog asks before an existing file may be replaced
    KeepExisting,       // the caller asks its own question for its final name
};

// The chosen folder; forComputer and forPrinter have no meaning here.
QString BrowseForFolderDialog(QWidget* owner, const QString& title, bool forComputer = false,
                              bool forPrinter = false);

// One existing file. With kOfnAllowMultiSelect the answer packs every choice in one text, as
// its callers split it: the folder, NUL, each name followed by NUL, and one more NUL; a single
// choice gives its path and two NULs.
// An empty initial folder leaves the choice of folder to the dialog.
QString ShowOpenDialog(const QString& title, const QString& filter, int flags, QWidget* owner,
                       const QString& initialDir);
// Several existing files, as full paths; empty on cancel.
QStringList ShowOpenDialogMulti(const QString& title, const QString& filter, QWidget* owner,
                                const QString& initialDir);

// The chosen path. An empty initial folder means the program's current folder; a default name
// with a folder part opens in that folder, one with wildcards gives no name. Nothing is deleted.
QString ShowSaveDialog(const QString& title, const QString& filter, QWidget* owner,
                       const QString& defaultName, const QString& initialDir,
                       SaveChoice choice = SaveChoice::AskBeforeReplacing);

// The extension of the filter's first pattern ("IPS files|*.ips" gives "ips",
// "ROM files|*.md;*.smd" gives "md"); "" when that pattern has no plain extension ("*.*").
QString DefaultExtension(const QString& filter);

} // namespace quillon::services
