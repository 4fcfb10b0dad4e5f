/*
 * Decides whether a file or link may go to the desktop's default program, and hands it over
 * through the xdg tools. A target is first sorted into link or file path; a file whose type can
 * run is refused, and xdg-mime is asked about the type or URL scheme that remains. Opening goes
 * through the same query and starts xdg-open only if a program was named, so a refusal and a
 * missing program look alike to the caller.
 */
#include "platform/desktop.h"

#include "platform/process_folder.h"
#include "platform/process_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace quillon::platform {

namespace {

constexpr int kQueryTimeoutMs = 5000;

const QStringList& runnableTypes()
{
    static const QStringList types = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-core"),
        QStringLiteral("application/x-object"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-php"),
        QStringLiteral("application/x-csh"),
        QStringLiteral("application/javascript"),
        QStringLiteral("text/javascript"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("text/x-tcl"),
    };
    return types;
}

bool isRunnableType(const QMimeType& type)
{
    if (!type.isValid())
        return false;
    // Ancestors and aliases count too, so a type missing from the list is still caught when it
    // derives from a listed one.
    QStringList names = type.allAncestors();
    names << type.name() << type.aliases();
    for (const QString& n : names) {
        // PostScript is exempt from the suffix test because its name ends in "script" although it
        // is a document type.
        if (runnableTypes().contains(n) || n.contains(QLatin1String("executable")) ||
            (n.endsWith(QLatin1String("script")) && n != QLatin1String("application/postscript")))
            return true;
    }
    return false;
}

bool isLink(const QUrl& url)
{
    // A target with another scheme, such as ftp, is no link here: it is taken as a file path and
    // refused unless such a file exists.
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("mailto")};
    return schemes.contains(url.scheme().toLower());
}

// A file path for target, or "" when target is a link.
QString localPath(const QString& target, const QString& folder)
{
    const QUrl url(target);
    if (url.isValid() && isLink(url))
        return {};
    if (url.isLocalFile() && target.startsWith(QLatin1String("file:")))
        return url.toLocalFile();
    const QString base = folder.isEmpty() ? ProcessFolder() : folder;
    return QDir(base).absoluteFilePath(target);
}

QString askDefault(const QString& type)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty() || type.isEmpty())
        return {};
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.setStandardInputFile(QProcess::nullDevice());
    query.setStandardErrorFile(QProcess::nullDevice());
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), type});
    // Blocks the caller for up to five seconds. A tool that fails to start ends up here as well;
    // the wait after the kill lets the process end before query is destroyed.
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

} // namespace

bool Desktop::isRunnable(const QString& path)
{
    const QMimeDatabase db;
    const QFileInfo info(path);
    // Name and content are judged apart because either can mislead: a shell script named notes.txt
    // passes by extension, but its "#!" line gives it away.
    return isRunnableType(db.mimeTypeForFile(info, QMimeDatabase::MatchExtension)) ||
           isRunnableType(db.mimeTypeForFile(info, QMimeDatabase::MatchContent)) ||
           isRunnableType(db.mimeTypeForFile(info, QMimeDatabase::MatchDefault));
}

QString Desktop::handlerFor(const QString& target, const QString& folder)
{
    if (target.trimmed().isEmpty())
        return {};
    const QString path = localPath(target, folder);
    // An empty path marks a link, which is looked up by scheme alone, for example
    // x-scheme-handler/https.
    if (path.isEmpty())
        return askDefault(QStringLiteral("x-scheme-handler/") + QUrl(target).scheme().toLower());
    const QFileInfo info(path);
    if (!info.isFile() || isRunnable(path))
        return {};
    return askDefault(QMimeDatabase().mimeTypeForFile(info).name());
}

bool Desktop::open(const QString& target, const QString& folder)
{
    if (handlerFor(target, folder).isEmpty())
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // xdg-open starts in the file's own folder, so a relative target would no longer resolve
    // there; the absolute path is passed instead.
    const QString path = localPath(target, folder);
    const QString what = path.isEmpty() ? target : path;
    const QString workFolder = path.isEmpty() ? ProcessFolder() : QFileInfo(path).absolutePath();
    return ProcessRunner::startDetached(opener, {what}, workFolder) > 0;
}

} // namespace quillon::platform
