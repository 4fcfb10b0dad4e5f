#include "sessions/patch_journal_legacy.h"

#include "platform/file_lock.h"
#include "platform/registry.h"
#include "platform/state_files.h"
#include "platform/user_dialogs.h"
#include "services/extraction_folder.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon::sessions {

using platform::BinaryFile;
using platform::FileLock;
using platform::MsgBox;

namespace {

// One journal per launch: the image's path and the patches.
const QByteArray kFirstMagic = "QUILLON PATCH JOURNAL 1\n";
// One journal per image path, with the names of the launch records that held it.
const QByteArray kSecondMagic = "QUILLON PATCH JOURNAL 2\n";
// A launch's record: its private folder for a ZIP member and what was extracted into it.
const QByteArray kRecordMagic = "QUILLON LAUNCH RECORD 1\n";
const QString kLockSuffix = QStringLiteral(".lock");
const QString kPartSuffix = QStringLiteral(".part");

struct LegacyJournal
{
    QString imagePath;
    QStringList holders;
    QList<AppliedPatch> patches;
};

struct LegacyRecord
{
    QString privateFolder;
    QStringList files;
};

using platform::RecordRead;

// A file gone before it is read counts as one that cannot be read: left for a later start.
RecordRead readLegacy(const QString& path, const QByteArray& magic, QString& error,
                      const platform::RecordFields& fields)
{
    const RecordRead read = platform::readRecordFile(path, magic, fields, &error);
    return read == RecordRead::Missing ? RecordRead::Unreadable : read;
}

RecordRead readJournal(const QString& path, bool second, LegacyJournal& j, QString& error)
{
    return readLegacy(path, second ? kSecondMagic : kFirstMagic, error, [&](QDataStream& s) {
        s >> j.imagePath;
        if (second)
            platform::readStrings(s, j.holders);
        readPatchList(s, j.patches);
    });
}

// Gives the bytes back by the image's path (these journals knew no more) and answers whether
// nothing is left to give back.
bool giveBack(const LegacyJournal& j, PatchJournal::RecoveryReport& report)
{
    BinaryFile file(j.imagePath, BinaryFile::Mode::ReadWrite);
    if (!file.isOpen()) {
        MsgBox(keptPatchesMessage(j.imagePath, file.errorString(), j.patches),
               platform::kMsgCritical);
        return false;
    }
    const Recovery r = restoreWhereUnchanged(file, j.patches);
    if (r.restored > 0)
        report.restoredImages << j.imagePath;
    if (r.unsettled.isEmpty())
        return true;
    MsgBox(keptPatchesMessage(j.imagePath, r.error, r.unsettled), platform::kMsgCritical);
    return false;
}

// Settles one journal whose lock this program holds; deletes it when nothing is left in it.
void settle(const QString& path, bool second, FileLock& lock, PatchJournal::RecoveryReport& report)
{
    LegacyJournal j;
    QString error;
    const RecordRead read = readJournal(path, second, j, error);
    if (read == RecordRead::Unreadable) {
        MsgBox(unreadableJournalMessage(path, error), platform::kMsgCritical);
        return;
    }
    if (read == RecordRead::Damaged)
        MsgBox(damagedJournalMessage(path), platform::kMsgCritical);
    else if (second && std::any_of(j.holders.cbegin(), j.holders.cend(), [&](const QString& h) {
                 return FileLock::isHeld(QFileInfo(path).dir().filePath(h) +
                                         QStringLiteral(".record.lock"));
             }))
        return; // a program of that release still runs on it
    else if (!giveBack(j, report))
        return;
    QFile::remove(path);
    lock.unlockAndRemove();
}

void settleJournals(const QDir& dir, const QString& pattern, bool second,
                    PatchJournal::RecoveryReport& report)
{
    for (const QString& name : dir.entryList({pattern}, QDir::Files)) {
        const QString path = dir.filePath(name);
        FileLock lock;
        if (lock.lock(path + kLockSuffix))
            settle(path, second, lock, report);
    }
}

// Deletes the listed files inside a dead launch's private folder, then the folders left empty.
void settleRecords(const QDir& dir, PatchJournal::RecoveryReport& report)
{
    for (const QString& name : dir.entryList({QStringLiteral("launch-*.record")}, QDir::Files)) {
        const QString path = dir.filePath(name);
        FileLock lock;
        if (!lock.lock(path + kLockSuffix))
            continue;
        LegacyRecord r;
        QString error;
        const RecordRead read = readLegacy(path, kRecordMagic, error, [&](QDataStream& s) {
            s >> r.privateFolder;
            platform::readStrings(s, r.files);
        });
        if (read == RecordRead::Unreadable)
            continue;
        const QString folder = QFileInfo(r.privateFolder).canonicalFilePath();
        if (read == RecordRead::Whole && !folder.isEmpty()) {
            QStringList inside;
            for (const QString& file : std::as_const(r.files)) {
                if (QFileInfo(file).canonicalFilePath().startsWith(folder + QLatin1Char('/')))
                    inside << file;
            }
            services::ExtractionFolder left;
            left.adopt(r.privateFolder, inside);
            left.remove();
            if (!QFileInfo::exists(r.privateFolder))
                report.deletedFolders << r.privateFolder;
        }
        QFile::remove(path);
        lock.unlockAndRemove();
    }
}

} // namespace

void settleLegacyJournals(PatchJournal::RecoveryReport& report)
{
    const QString store = QFileInfo(platform::Registry::current().filePath()).absolutePath();
    const QDir first(store);
    if (first.exists())
        settleJournals(first, QStringLiteral("launch-*.journal"), false, report);

    const QDir second(store + QStringLiteral("/journal"));
    if (!second.exists() || second.absolutePath() == QDir(PatchJournal::folder()).absolutePath())
        return;
    settleJournals(second, QStringLiteral("image-*.journal"), true, report);
    settleRecords(second, report);
    // Their replacements were hidden: ".<name>.<8 hex digits>.part"; a shorter name is no one's.
    removeLeftFiles(second.absolutePath(), [](const QString& name) {
        const qsizetype tail = 9 + kPartSuffix.size();
        return name.startsWith(QLatin1Char('.')) && name.endsWith(kPartSuffix) &&
                       name.size() > 1 + tail
                   ? name.mid(1).chopped(tail)
                   : QString();
    });
    QDir().rmdir(second.absolutePath());
}

} // namespace quillon::sessions
