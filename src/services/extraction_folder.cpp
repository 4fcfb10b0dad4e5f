#include "services/extraction_folder.h"

#include "services/file_helpers.h"
#include "services/settings_store.h"
#include "services/zip_access.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace quillon::services {

namespace {

// Deletes the folders below folder that are empty, deepest first, then folder itself when it is
// empty then; a folder that still holds something (an emulator's saves) stays.
void removeEmptyFolders(const QString& folder)
{
    QStringList folders;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& inner : std::as_const(folders))
        QDir().rmdir(inner);
    QDir().rmdir(folder);
}

// What an extraction answers before the folder is made.
ZipExtraction folderMissing(const QString& member)
{
    return {ZipFailure::WriteFailed, QStringLiteral("Error extracting %1!").arg(member)};
}

} // namespace

QString ZipTempFolder()
{
    const QString temp = GetSetting(QStringLiteral("Settings"), QStringLiteral("temp"));
    return FileOrDirExists(temp, false) ? temp : QString();
}

bool ExtractionFolder::create(const QString& temp)
{
    QTemporaryDir folder(GetCurrentFolder(temp) + QStringLiteral("quillon-XXXXXX"));
    if (!folder.isValid())
        return false;
    folder.setAutoRemove(false);
    m_path = folder.path();
    m_files.clear();
    return true;
}

void ExtractionFolder::adopt(const QString& folder, const QStringList& files)
{
    m_path = folder;
    m_files = files;
}

QString ExtractionFolder::path() const
{
    return m_path.isEmpty() ? QString() : m_path + QLatin1Char('/');
}

ZipExtraction ExtractionFolder::extractMember(const QString& archive, const QString& member,
                                              int occurrence)
{
    if (!isValid())
        return folderMissing(member);
    const ZipExtraction extracted = ExtractZipMember(archive, member, path(), occurrence);
    recordMember(member);
    return extracted;
}

void ExtractionFolder::extractMembers(const QString& archive, const QStringList& members,
                                      const std::function<bool(const ZipExtraction&)>& goOn)
{
    if (!isValid()) {
        if (!members.isEmpty())
            goOn(folderMissing(members[0]));
        return;
    }
    ExtractZipMembers(archive, members, path(),
                      [&](const QString& member, const ZipExtraction& extracted) {
                          recordMember(member);
                          return goOn(extracted);
                      });
}

void ExtractionFolder::recordMember(const QString& member)
{
    // A member found under another letter case is written under its own name: the folder tells.
    const QString file = path() + member;
    if (!QFileInfo(file).isFile()) {
        recordExtracted();
    } else if (!m_files.contains(file)) {
        m_files << file;
    }
}

void ExtractionFolder::recordExtracted()
{
    if (!isValid())
        return;
    QStringList found;
    QDirIterator it(m_path, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    for (const QString& file : std::as_const(found)) {
        if (!m_files.contains(file))
            m_files << file;
    }
}

QStringList ExtractionFolder::remove()
{
    QStringList failed;
    for (const QString& file : std::as_const(m_files)) {
        const QFileInfo info(file);
        if (!info.exists() && !info.isSymLink())
            continue;
        // A link goes itself; what it points to keeps its permissions.
        if (!info.isSymLink())
            QFile::setPermissions(file,
                                  QFile::permissions(file) | QFile::ReadOwner | QFile::WriteOwner);
        if (!QFile::remove(file))
            failed << file;
    }
    m_files.clear();
    if (!isValid())
        return failed;
    removeEmptyFolders(m_path);
    return failed;
}

} // namespace quillon::services
