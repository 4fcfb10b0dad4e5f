#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The per-user association of file types with the program, the freedesktop way: a
// shared-mime-info package under $XDG_DATA_HOME/mime/packages, one desktop file under
// $XDG_DATA_HOME/applications that opens a file by its path, and the defaults in
// $XDG_CONFIG_HOME/mimeapps.list. Cartridge types whose extensions other formats own are told
// apart by their image signatures: ".bin" goes by content alone, and ".md" (Markdown) and ".1"
// (manual pages) have weak globs beside their owners' own, so those formats keep their files.
namespace quillon::platform {

struct FileTypeAssociation
{
    QString extension;   // without a leading "."
    QString description; // the file class name
};

// "application/x-quillon-<extension>", lower case.
QString mimeTypeForExtension(const QString& extension);

// The Exec value of the desktop file: the program path quoted and escaped by the Desktop Entry
// rules, then "%f".
QString desktopExecLine(const QString& programPath);

// The files' contents; the same input gives the same bytes.
QByteArray mimePackage(const QList<FileTypeAssociation>& types);
QByteArray desktopEntry(const QList<FileTypeAssociation>& types, const QString& programPath);
// mimeapps.list with our defaults for types in [Default Applications]; every other line, and
// every default of another program, stays as it was. Earlier defaults of ours are replaced.
QByteArray withDefaultApplications(const QByteArray& mimeapps,
                                   const QList<FileTypeAssociation>& types);

inline const QString kDesktopFileName = QStringLiteral("quillon.desktop");
inline const QString kMimePackageName = QStringLiteral("quillon.xml");

// Writes the three files for exactly these types, then runs update-mime-database and
// update-desktop-database when they are on PATH (never through a shell; their failures are
// ignored). True when every file was written.
bool installFileAssociations(const QList<FileTypeAssociation>& types, const QString& programPath);

} // namespace quillon::platform
