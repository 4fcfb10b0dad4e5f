#include "platform/file_system.h"

#include "platform/text_rules.h"

#include <QFile>

#include <sys/stat.h>

namespace quillon::platform {

namespace {

constexpr QChar kSep = QLatin1Char('/');

// 1 regular file, 2 folder, 0 anything else or nothing.
int entryKind(const QString& path)
{
    if (path.isEmpty())
        return 0;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    if (S_ISREG(st.st_mode))
        return 1;
    if (S_ISDIR(st.st_mode))
        return 2;
    return 0;
}

} // namespace

bool FileOrDirExists(const QString& path, bool isFile)
{
    int kind = entryKind(path);
    if (kind == 0)
        kind = entryKind(text_rules::Trim(path));
    return isFile ? kind == 1 : kind == 2;
}

QString folderOf(const QString& path)
{
    const qsizetype cut = path.lastIndexOf(kSep);
    if (cut < 0)
        return {};
    if (cut == 0)
        return QString(kSep);
    return path.left(cut);
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(kSep) + 1);
}

QString withTrailingSep(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(kSep))
        return folder;
    return folder + kSep;
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return withTrailingSep(folder) + name;
}

bool nameSurvivesText(const QByteArray& name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

bool textMayMissItsFile(const QString& path)
{
    return path.contains(QChar::ReplacementCharacter);
}

QString unheldNameNotice(const QString& path)
{
    return QStringLiteral("The name of the file ") + fileNameOf(path) +
           QStringLiteral(" is not valid text, so it may stand for another file! Nothing was "
                          "done. Please, rename it with another program.");
}

QString writeFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("The file ") + path + QStringLiteral(" cannot be written") +
           (reason.isEmpty() ? QStringLiteral("!")
                             : QStringLiteral(" (") + reason + QStringLiteral(")!"));
}

} // namespace quillon::platform
