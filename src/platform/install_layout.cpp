#include "platform/install_layout.h"

#include <QDir>
#include <QFileInfo>

namespace quillon::platform {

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
    return QDir::cleanPath(QDir(programFolder).filePath(QString::fromUtf8(relative)));
}

QString shippedFile(const QString& programFolder, ShippedKind kind, const QString& name)
{
    for (const QString& folder : {programFolder, installedFolder(programFolder, kind)}) {
        const QFileInfo file(QDir(folder).filePath(name));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

} // namespace quillon::platform
