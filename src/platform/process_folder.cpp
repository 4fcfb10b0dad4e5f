/*
 * Keeps one folder path in a function-local static, filled on first use, and resolves other paths
 * against it.
 */
#include "platform/process_folder.h"

#include <QDir>

namespace quillon::platform {

namespace {

QString& currentFolder()
{
    static QString folder = QDir::currentPath();
    return folder;
}

} // namespace

QString ProcessFolder()
{
    return currentFolder();
}

void setProcessFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // Relative folders build on the previous value: "/a/b" followed by "../c" gives "/a/c".
    currentFolder() = QDir::cleanPath(QDir(currentFolder()).absoluteFilePath(folder));
}

QString absoluteFromProcessFolder(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir(currentFolder()).absoluteFilePath(path);
}

} // namespace quillon::platform
