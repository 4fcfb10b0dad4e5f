#pragma once

#include <QList>
#include <QString>

// Registration of the cartridge image types with this program: the class and extension keys
// under HKEY_CLASSES_ROOT of the registry, and the desktop's own association of every type
// registered there (platform/file_association.h).
namespace quillon::services {

// One item of the "Register file types" submenu (mnu_regtypes).
struct FileTypeMenuItem
{
    QString menuName;
    QString caption;
    QString className;
    QString extension;
};

inline const QString kRegisterFileTypesCaption = QStringLiteral("Register file types");

// mnu_regbin, mnu_regsmd, mnu_regsplit, mnu_regmd in menu order.
const QList<FileTypeMenuItem>& FileTypeMenuItems();

// The open command: the program path in quotes (folder, "/" unless the folder ends in one,
// name), a blank and "%1" in quotes.
QString FileTypeOpenCommand(const QString& programFolder, const QString& programName);

// Writes the class key, its shell\open\command and the extension key ("." added unless the
// extension begins with one), then installs the desktop association of every type registered.
// Reports nothing. The program is this running program.
void RegisterFileType(const QString& className, const QString& extension);
// The same for another program path.
void RegisterFileType(const QString& className, const QString& extension,
                      const QString& programPath);

} // namespace quillon::services
