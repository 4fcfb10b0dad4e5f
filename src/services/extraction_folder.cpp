/*
 * Extracts archive members into a newly made folder, remembers the files that brings, and deletes
 * them again later. A record in the journal folder mirrors this: create writes it as Planned and
 * then Filling, finishExtraction as InUse with the file list, and remove or keep ends it.
 * removeLeftBehind reads the records of ended programs and picks the clean-up by that stage.
 * create or adopt has to come first, since extraction without a folder answers a failure.
 * finishExtraction has to come before another program writes into the folder, because a folder
 * still at Filling is deleted whole.
 */
#include "services/extraction_folder.h"

#include "platform/state_files.h"
#include "services/file_helpers.h"
#include "services/settings_store.h"
#include "services/zip_access.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <optional>

namespace quillon::services {

namespace {

const QByteArray kRecordMagic = "QUILLON EXTRACTION RECORD 1\n";
const QString kRecordPrefix = QStringLiteral("extract-");
const QString kRecordSuffix = QStringLiteral(".record");
const QString kLockSuffix = QStringLiteral(".lock");
// isOwnFolder tests for this same prefix, so folders recorded under another prefix would no longer
// be cleaned up.
const QString kFolderPrefix = QStringLiteral("quillon-");
// How long making a record waits for a program that is only asking whether it is held (ms).
constexpr int kRecordLockWait = 1000;

struct Record
{
    // Stored without a trailing "/"; removeLeftBehind adds one before it compares the files with
    // it.
    QString folder;
    // The number of a Stage. A value read back that is neither Filling nor InUse is treated like
    // Planned, which deletes the folder only when it is empty.
    quint8 stage = 0;
    QStringList files;
};

QByteArray encode(const Record& r)
{
    // The fields go out in the order in which readRecord takes them in; change both together.
    return platform::encodeRecord(kRecordMagic, [&](QDataStream& s) {
        s << r.folder << r.stage;
        platform::writeStrings(s, r.files);
    });
}

platform::RecordRead readRecord(const QString& path, Record& r)
{
    return platform::readRecordFile(path, kRecordMagic, [&](QDataStream& s) {
        s >> r.folder >> r.stage;
        platform::readStrings(s, r.files);
    });
}

// "quillon-" and six letters or digits, as create makes them.
QString freshFolderName()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = kFolderPrefix;
    // sizeof counts the closing NUL too, so 63 - 1 bounds the index to 0 to 61 and the NUL is
    // never picked.
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)]);
    return name;
}

// A folder a record may name: one that create made, a real folder and no link.
bool isOwnFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // isDir follows links, so a link to a folder needs the separate test.
    return info.fileName().startsWith(kFolderPrefix) && info.isDir() && !info.isSymLink();
}

// Deletes the folders below folder that are empty, deepest first, then folder itself when it is
// empty then; a folder that still holds something (an emulator's saves) stays.
void removeEmptyFolders(const QString& folder)
{
    QStringList folders;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    // A folder's path is longer than that of the folder holding it, so sorting by length puts
    // "/t/q/a/b" (8) before "/t/q/a" (6), and the outer one can be empty by its turn.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // rmdir refuses a folder that is not empty; this refusal is what keeps foreign files, so no
    // test comes before it.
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

// Starts afresh: an earlier folder of this object stays on disk but loses its record and file
// list, so call remove first if it should go.
bool ExtractionFolder::create(const QString& temp)
{
    dropRecord();
    m_path.clear();
    m_files.clear();
    const QString journal = platform::journalFolder();
    // Tells apart the records of several folders in one process: with process id 4711 they are
    // "extract-4711-1.record", "extract-4711-2.record" and so on.
    static int counter = 0;
    if (QDir().mkpath(journal)) {
        const QString name = QStringLiteral("%1%2-%3%4")
                                 .arg(kRecordPrefix)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++counter)
                                 .arg(kRecordSuffix);
        // m_record is set once the lock is held; while it stays empty, the folder is made without
        // a record.
        if (m_recordLock.lock(journal + QLatin1Char('/') + name + kLockSuffix, kRecordLockWait))
            m_record = journal + QLatin1Char('/') + name;
    }
    const QString base = GetCurrentFolder(temp);
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_path = QDir::cleanPath(base + freshFolderName());
        // The name is recorded before the folder exists, so no kill leaves it unknown.
        if (!m_record.isEmpty() && !writeRecord(Stage::Planned))
            dropRecord();
        if (QDir().mkdir(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            // From here the folder may hold extracted files. Left at Planned, a later start would
            // try no more than rmdir and leave them behind.
            if (!m_record.isEmpty() && !writeRecord(Stage::Filling))
                dropRecord();
            return true;
        }
        // mkdir failed although nothing has that name, so another name would hardly help. A name
        // already taken leads to a new try instead.
        if (!QFileInfo::exists(m_path))
            break;
    }
    m_path.clear();
    dropRecord();
    return false;
}

bool ExtractionFolder::writeRecord(Stage stage)
{
    return platform::replaceSynced(m_record, encode({m_path, quint8(stage), m_files}));
}

void ExtractionFolder::dropRecord()
{
    if (m_record.isEmpty())
        return;
    // The record goes while its lock is still held, so removeLeftBehind in another program cannot
    // take it for an abandoned one.
    QFile::remove(m_record);
    QFile::remove(platform::replacementPathOf(m_record));
    m_recordLock.unlockAndRemove();
    m_record.clear();
}

// Extraction itself does not rewrite the record, so this is where the file list reaches the disk.
// Files extracted afterwards are missing from it until the next write.
void ExtractionFolder::finishExtraction()
{
    if (!m_record.isEmpty() && isValid())
        writeRecord(Stage::InUse);
}

// The path stays set, so path() still answers. With the list empty, a later remove deletes no
// files, though it would still delete empty folders.
void ExtractionFolder::keep()
{
    dropRecord();
    m_files.clear();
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
    // Done after a failure as well, so that a partly written file is deleted later too.
    recordMember(member);
    return extracted;
}

void ExtractionFolder::extractMembers(const QString& archive, const QStringList& members,
                                      const std::function<bool(const ZipExtraction&)>& goOn)
{
    if (!isValid()) {
        // goOn hears of the missing folder once, under the first member's name; its answer changes
        // nothing here.
        if (!members.isEmpty())
            goOn(folderMissing(members[0]));
        return;
    }
    ExtractZipMembers(archive, members, path(),
                      [&](const QString& member, const ZipExtraction& extracted) {
                          // Recorded before goOn is asked, so the member at which it stops the
                          // walk is covered too.
                          recordMember(member);
                          return goOn(extracted);
                      });
}

void ExtractionFolder::recordMember(const QString& member)
{
    // A member found under another letter case is written under its own name: the folder tells.
    const QString file = path() + member;
    // With "game.bin" asked for and "GAME.BIN" written, the expected path may not exist; the scan
    // of the folder then finds the real name.
    if (!QFileInfo(file).isFile()) {
        recordExtracted();
    } else if (!m_files.contains(file)) {
        m_files << file;
    }
}

// Takes in whatever files lie in the folder, so it must run before another program adds its own.
// New ones are sorted and appended, which leaves the order of those already recorded unchanged.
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
        // exists follows links and is false for a link to nothing; the second test keeps such a
        // link in the run. A file already gone counts as deleted.
        if (!info.exists() && !info.isSymLink())
            continue;
        // A link goes itself; what it points to keeps its permissions.
        if (!info.isSymLink())
            QFile::setPermissions(file,
                                  QFile::permissions(file) | QFile::ReadOwner | QFile::WriteOwner);
        if (!QFile::remove(file))
            failed << file;
    }
    // Set before writeRecord runs, since that stores m_files: the record then names just the files
    // still to be deleted.
    m_files = failed;
    if (isValid())
        removeEmptyFolders(m_path);
    // What could not be deleted stays recorded, for the next start.
    if (failed.isEmpty() || !writeRecord(Stage::InUse))
        dropRecord();
    m_files.clear();
    return failed;
}

QStringList ExtractionFolder::removeLeftBehind()
{
    QStringList removed;
    const QDir dir(platform::journalFolder());
    const QStringList names =
        dir.entryList({kRecordPrefix + QLatin1Char('*') + kRecordSuffix}, QDir::Files);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        platform::FileLock lock;
        if (!lock.lock(path + kLockSuffix))
            continue; // its program runs
        Record r;
        const platform::RecordRead read = readRecord(path, r);
        // These records stay for a later start. One that was read but is not Whole skips the
        // clean-up below and is itself deleted, as settled stays true.
        if (read == platform::RecordRead::Unreadable || read == platform::RecordRead::Missing)
            continue;
        bool settled = true;
        if (read == platform::RecordRead::Whole && isOwnFolder(r.folder)) {
            ExtractionFolder left;
            left.adopt(r.folder, {});
            if (r.stage == quint8(Stage::Filling)) {
                // All it holds came from the archive.
                QDir(r.folder).removeRecursively();
            } else if (r.stage == quint8(Stage::InUse)) {
                QStringList inside;
                for (const QString& file : std::as_const(r.files)) {
                    // The cleanPath test refuses names that climb out: "/tmp/quillon-Ab3dE9/../x"
                    // begins with the folder but cleans to "/tmp/x".
                    if (QDir::cleanPath(file) == file && file.startsWith(r.folder + '/'))
                        inside << file;
                }
                left.adopt(r.folder, inside);
                settled = left.remove().isEmpty();
            } else {
                QDir().rmdir(r.folder);
            }
            // A folder kept because it holds foreign files is not in the answer, yet its record
            // goes, as nothing recorded is left to delete.
            if (!QFileInfo::exists(r.folder))
                removed << r.folder;
        }
        if (settled) {
            QFile::remove(path);
            lock.unlockAndRemove();
        }
    }
    return removed;
}

} // namespace quillon::services
