/*
 * Finds a shipped file by trying the build-tree folders first and the installed folder last; the
 * first one holding a regular file of that name decides.
 */
#include "platform/install_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace quillon::platform {

namespace {

// The installed folder of that kind for a program in programFolder.
QString installedFolder(const QString& programFolder, ShippedKind kind)
{
    const char* relative = "";
    switch (kind) {
    case ShippedKind::Module:
        relative = QUILLON_INSTALLED_MODULE_DIR;
        break;
    case ShippedKind::Documentation:
        relative = QUILLON_INSTALLED_DOC_DIR;
        break;
    case ShippedKind::Data:
        relative = QUILLON_INSTALLED_DATA_DIR;
        break;
    }
    // The relative folder is resolved against the program's own: from "/opt/q/bin",
    // "../share/quillon" gives "/opt/q/share/quillon". cleanPath works on the text alone, so the
    // folder need not exist.
    return QDir::cleanPath(QDir(programFolder).filePath(QString::fromUtf8(relative)));
}

} // namespace

QString shippedFile(const QString& programFolder, ShippedKind kind, const QString& name)
{
    QStringList folders;
    if (kind == ShippedKind::Module)
        folders << programFolder + QStringLiteral("/../lib");
    folders << programFolder << installedFolder(programFolder, kind);
    for (const QString& folder : std::as_const(folders)) {
        const QFileInfo file(QDir(folder).filePath(name));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

} // namespace quillon::platform
