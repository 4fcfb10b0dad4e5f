#include "sessions/patch_journal.h"

#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "services/extraction_folder.h"
#include "sessions/patch_journal_legacy.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace quillon::sessions {

using platform::BinaryFile;
using platform::FileIdentity;
using platform::FileLock;
using platform::MsgBox;

namespace {

const QByteArray kJournalMagic = "QUILLON PATCH JOURNAL 3\n";
const QString kJournalPrefix = QStringLiteral("image-");
const QString kJournalSuffix = QStringLiteral(".journal");
const QString kHolderPrefix = QStringLiteral("launch-");
const QString kLockSuffix = QStringLiteral(".lock");
// How long a change to a journal waits for another program's change to end (ms); a change
// holds the lock for a few writes.
constexpr int kLockWait = 5000;
// How long taking a launch's own lock waits for a program that only asks whether it is held.
constexpr int kHolderWait = 1000;

// The journal of one file.
struct ImageJournal
{
    FileIdentity identity;
    QStringList paths;   // the names launches reached the file by
    QStringList holders; // the launches that run on the patched file
    QList<AppliedPatch> patches;
};

using Read = platform::RecordRead;

QString journalPathFor(const FileIdentity& id)
{
    return PatchJournal::folder() + QLatin1Char('/') + kJournalPrefix +
           QString::number(id.device, 16) + QLatin1Char('-') + QString::number(id.inode, 16) +
           kJournalSuffix;
}

QString holderLockPath(const QString& name)
{
    return PatchJournal::folder() + QLatin1Char('/') + name + kLockSuffix;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString journalError()
{
    return QStringLiteral("Error saving the dynamic patch journal in '%1'! The ROM was not "
                          "changed and the emulator was not started.")
        .arg(shown(PatchJournal::folder()));
}

// Whether p can be undone inside a file of that length: a position and a length that fit it
// (compared without overflow) and as many before bytes as written ones.
bool fitsFile(const AppliedPatch& p, qint64 length)
{
    return !p.written.isEmpty() && p.written.size() == p.before.size() &&
           cart::DynamicPatch{p.position, p.written, {}}.liesWithin(length);
}

// Copies into bytes (which stand at 1-based position at) the part of other that overlaps them.
// Both lie within one file, so no sum overflows.
void overlay(QByteArray& bytes, qint64 at, qint64 otherAt, const QByteArray& other)
{
    const qint64 lo = std::max(at, otherAt);
    const qint64 hi = std::min(at + bytes.size(), otherAt + other.size());
    if (lo < hi)
        bytes.replace(lo - at, hi - lo, other.mid(lo - otherAt, hi - lo));
}

QByteArray encode(const ImageJournal& j)
{
    return platform::encodeRecord(kJournalMagic, [&](QDataStream& s) {
        s << j.identity.device << j.identity.inode;
        platform::writeStrings(s, j.paths);
        platform::writeStrings(s, j.holders);
        writePatchList(s, j.patches);
    });
}

Read readJournal(const QString& path, ImageJournal& j, QString& error)
{
    return platform::readRecordFile(
        path, kJournalMagic,
        [&](QDataStream& s) {
            s >> j.identity.device >> j.identity.inode;
            platform::readStrings(s, j.paths);
            platform::readStrings(s, j.holders);
            readPatchList(s, j.patches);
        },
        &error);
}

// Drops the holders whose programs have ended; answers whether any was dropped.
bool dropEndedHolders(ImageJournal& j)
{
    const qsizetype before = j.holders.size();
    j.holders.removeIf([](const QString& name) { return !FileLock::isHeld(holderLockPath(name)); });
    return j.holders.size() != before;
}

// The file a journal was made for, open for writing: by one of its names when that still is
// the file, else by a name in one of their folders that the file has now. A name that holds
// another file is never opened for writing.
BinaryFile openPatchedFile(const ImageJournal& j, QString& reason)
{
    QStringList candidates;
    for (const QString& path : j.paths) {
        if (platform::identityOfPath(path) == j.identity)
            candidates << path;
    }
    for (const QString& path : j.paths) {
        const QString renamed = platform::nameWithIdentity(platform::folderOf(path), j.identity);
        if (!renamed.isEmpty())
            candidates << renamed;
    }
    reason = QStringLiteral("it was not found");
    for (const QString& path : std::as_const(candidates)) {
        BinaryFile file(path, BinaryFile::Mode::ReadWrite);
        if (!file.isOpen()) {
            reason = file.errorString();
            continue;
        }
        if (file.identity() == j.identity)
            return file;
    }
    return BinaryFile();
}

// The name to tell the user for a file open as file: its name now when one is found beside the
// name it was opened by.
QString currentNameOf(const BinaryFile& file)
{
    const std::optional<FileIdentity> id = file.identity();
    if (!id || platform::identityOfPath(file.path()) == id)
        return file.path();
    const QString renamed = platform::nameWithIdentity(platform::folderOf(file.path()), *id);
    return renamed.isEmpty() ? file.path() : renamed;
}

// Writes the journal back, or deletes it (and its lock file) when it holds nothing.
bool storeOrDrop(const QString& path, const ImageJournal& j, FileLock& lock)
{
    if (j.patches.isEmpty() && j.holders.isEmpty()) {
        QFile::remove(path);
        lock.unlockAndRemove();
        return true;
    }
    return platform::replaceSynced(path, encode(j));
}

// Gives back what a journal that no running launch holds keeps.
void settleJournal(const QString& path, ImageJournal& j, FileLock& lock,
                   PatchJournal::RecoveryReport& report)
{
    const QString name = j.paths.isEmpty() ? path : j.paths.first();
    QString reason;
    BinaryFile file = openPatchedFile(j, reason);
    if (!file.isOpen()) {
        MsgBox(keptPatchesMessage(name, reason, j.patches), platform::kMsgCritical);
        return;
    }
    const Recovery r = restoreWhereUnchanged(file, j.patches);
    if (r.restored > 0)
        report.restoredImages << file.path();
    j.patches = r.unsettled;
    storeOrDrop(path, j, lock);
    if (!r.unsettled.isEmpty())
        MsgBox(keptPatchesMessage(file.path(), r.error, r.unsettled), platform::kMsgCritical);
}

} // namespace

// ---------------------------------------------------------------- patches and the rule

QList<AppliedPatch> planPatches(const BinaryFile& file, const QList<cart::DynamicPatch>& patches)
{
    const qint64 length = file.length();
    QList<AppliedPatch> plan;
    for (const cart::DynamicPatch& p : patches) {
        if (p.newBytes.isEmpty() || !p.liesWithin(length))
            continue;
        // What the file will hold here once the earlier patches are written.
        QByteArray before = file.read(p.position, p.newBytes.size());
        for (const AppliedPatch& earlier : std::as_const(plan))
            overlay(before, p.position, earlier.position, earlier.written);
        plan.append({p.position, p.newBytes, before});
    }
    return plan;
}

void writePatchList(QDataStream& out, const QList<AppliedPatch>& patches)
{
    out << quint32(patches.size());
    for (const AppliedPatch& p : patches)
        out << p.position << p.written << p.before;
}

bool readPatchList(QDataStream& in, QList<AppliedPatch>& patches)
{
    patches.clear();
    // The smallest entry: its position and two byte-string lengths.
    constexpr qint64 kMinEntryBytes = 16;
    const std::optional<quint32> count = platform::readCount(in, kMinEntryBytes);
    for (quint32 i = 0; count && i < *count && in.status() == QDataStream::Ok; ++i) {
        AppliedPatch p;
        in >> p.position >> p.written >> p.before;
        patches.append(p);
    }
    return in.status() == QDataStream::Ok;
}

bool writePatches(BinaryFile& file, const QList<AppliedPatch>& patches)
{
    for (const AppliedPatch& p : patches) {
        if (!p.written.isEmpty() && !file.write(p.position, p.written))
            return false;
    }
    return true;
}

Recovery restoreWhereUnchanged(BinaryFile& file, const QList<AppliedPatch>& patches)
{
    Recovery out;
    const qint64 length = file.length();
    QList<qsizetype> undo; // indexes to undo, last patch first
    QList<qsizetype> failed;
    for (qsizetype i = patches.size() - 1; i >= 0; --i) {
        const AppliedPatch& p = patches[i];
        if (!fitsFile(p, length)) {
            ++out.passedOver;
            continue;
        }
        // The bytes at p's place once the later patches are undone.
        QByteArray now(p.written.size(), '\0');
        if (file.readInto(p.position, now.data(), now.size()) != now.size()) {
            // Nothing below can be judged without it: this one and the earlier ones are kept.
            out.error = file.errorString();
            for (qsizetype k = 0; k <= i; ++k)
                failed.append(k);
            break;
        }
        for (const qsizetype later : std::as_const(undo))
            overlay(now, p.position, patches[later].position, patches[later].before);
        if (now == p.written)
            undo.append(i);
        else
            ++out.passedOver;
    }
    for (qsizetype n = 0; n < undo.size(); ++n) {
        if (!file.write(patches[undo[n]].position, patches[undo[n]].before)) {
            // The earlier ones wait for this one, in order.
            if (out.error.isEmpty())
                out.error = file.errorString();
            failed += undo.mid(n);
            break;
        }
        ++out.restored;
    }
    if (out.restored > 0 && !file.sync()) {
        // Written, but maybe not on the disk: kept, so a later start looks again.
        if (out.error.isEmpty())
            out.error = file.errorString();
        failed += undo.mid(0, out.restored);
        out.restored = 0;
    }
    std::sort(failed.begin(), failed.end());
    failed.erase(std::unique(failed.begin(), failed.end()), failed.end());
    for (const qsizetype i : std::as_const(failed))
        out.unsettled.append(patches[i]);
    return out;
}

QString keptPatchesMessage(const QString& path, const QString& reason,
                           const QList<AppliedPatch>& patches)
{
    QStringList places;
    for (const AppliedPatch& p : patches)
        places << QStringLiteral("%1 (%2 bytes)").arg(p.position).arg(p.written.size());
    return QStringLiteral("Error giving back the bytes of '%1' (%2)! It still holds the dynamic "
                          "patches at positions %3. Quillon will try again at its next start.")
        .arg(shown(path), reason, places.join(QStringLiteral(", ")));
}

QString patchWriteMessage(const QString& path, const QString& reason, bool undone)
{
    return QStringLiteral("Error writing the dynamic patches into '%1' (%2)! %3")
        .arg(shown(path), reason,
             undone ? QStringLiteral("The ROM was not changed and the emulator was not started.")
                    : QStringLiteral("The emulator was not started."));
}

QString damagedJournalMessage(const QString& journal)
{
    return QStringLiteral("The dynamic patch journal '%1' was damaged and has been deleted: the "
                          "original bytes it held are lost.")
        .arg(shown(journal));
}

QString unreadableJournalMessage(const QString& journal, const QString& reason)
{
    return QStringLiteral("The dynamic patch journal '%1' could not be read (%2). Quillon will "
                          "try again at its next start.")
        .arg(shown(journal), reason);
}

void removeLeftFiles(const QString& folder,
                     const std::function<QString(const QString& name)>& fileOfTemporary)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const bool isLock = name.endsWith(kLockSuffix);
        const QString file = isLock ? name.chopped(kLockSuffix.size()) : fileOfTemporary(name);
        // A name that is all suffix belongs to no file.
        if (file.isEmpty())
            continue;
        FileLock lock;
        if (!lock.lock(dir.filePath(file) + kLockSuffix))
            continue;
        if (!isLock)
            QFile::remove(dir.filePath(name));
        if (!QFileInfo::exists(dir.filePath(file)))
            lock.unlockAndRemove();
    }
}

// ---------------------------------------------------------------- the journal of one launch

QString PatchJournal::folder()
{
    return platform::journalFolder();
}

bool PatchJournal::takeHolderLock()
{
    if (!QDir().mkpath(folder()))
        return false;
    static int counter = 0;
    m_holderName = QStringLiteral("%1%2-%3")
                       .arg(kHolderPrefix)
                       .arg(QCoreApplication::applicationPid())
                       .arg(++counter);
    return m_holder.lock(holderLockPath(m_holderName), kHolderWait);
}

void PatchJournal::letGo()
{
    m_holder.unlockAndRemove();
    m_image.close();
    m_imagePath.clear();
    m_applied.clear();
}

bool PatchJournal::applyPatches(const QString& imagePath, const QList<cart::DynamicPatch>& patches)
{
    if (holdsImage())
        return false;
    if (!m_image.open(imagePath, BinaryFile::Mode::ReadWrite)) {
        MsgBox(patchWriteMessage(imagePath, m_image.errorString(), true), platform::kMsgCritical);
        return false;
    }
    const std::optional<FileIdentity> id = m_image.identity();
    const QString path = id ? journalPathFor(*id) : QString();
    FileLock lock;
    ImageJournal j;
    QString error;
    const Read read = id && takeHolderLock() && lock.lock(path + kLockSuffix, kLockWait)
                          ? readJournal(path, j, error)
                          : Read::Unreadable;
    if (read == Read::Unreadable) {
        MsgBox(journalError(), platform::kMsgCritical);
        letGo();
        return false;
    }
    if (read == Read::Damaged) {
        QFile::remove(path);
        MsgBox(damagedJournalMessage(path), platform::kMsgCritical);
    }
    if (read != Read::Whole)
        j = ImageJournal{*id, {}, {}, {}};
    dropEndedHolders(j);
    if (j.holders.isEmpty() && !j.patches.isEmpty()) {
        // Left by launches that ended without their clean-up: settled before anything new.
        j.patches = restoreWhereUnchanged(m_image, j.patches).unsettled;
    }

    // Planned on the file as it is now, so the before bytes of a launch that joins others are
    // their bytes: undoing all of it last patch first gives back what was there before any.
    const QList<AppliedPatch> plan = planPatches(m_image, patches);
    if (plan.isEmpty()) {
        storeOrDrop(path, j, lock);
        letGo();
        return true;
    }
    j.patches += plan;
    j.holders << m_holderName;
    if (!j.paths.contains(imagePath))
        j.paths << imagePath;
    if (!platform::replaceSynced(path, encode(j))) {
        if (!QFileInfo::exists(path))
            lock.unlockAndRemove();
        MsgBox(journalError(), platform::kMsgCritical);
        letGo();
        return false;
    }
    if (!writePatches(m_image, plan) || !m_image.sync()) {
        const QString reason = m_image.errorString();
        // Undone as written: the bytes were read under this lock a moment ago.
        QList<AppliedPatch> kept;
        for (auto it = plan.crbegin(); it != plan.crend(); ++it) {
            if (!m_image.write(it->position, it->before))
                kept.prepend(*it);
        }
        if (kept.isEmpty() && !m_image.sync())
            kept = plan;
        j.patches.resize(j.patches.size() - plan.size());
        j.patches += kept;
        j.holders.removeAll(m_holderName);
        storeOrDrop(path, j, lock);
        MsgBox(patchWriteMessage(imagePath, reason, kept.isEmpty()), platform::kMsgCritical);
        if (!kept.isEmpty())
            MsgBox(keptPatchesMessage(imagePath, reason, kept), platform::kMsgCritical);
        letGo();
        return false;
    }
    m_imagePath = imagePath;
    m_identity = *id;
    m_applied = plan;
    return true;
}

bool PatchJournal::releaseImage()
{
    if (!holdsImage())
        return true;
    const QString path = journalPathFor(m_identity);
    const QString name = currentNameOf(m_image);
    FileLock lock;
    ImageJournal j;
    QString error;
    const Read read =
        lock.lock(path + kLockSuffix, kLockWait) ? readJournal(path, j, error) : Read::Unreadable;
    if (read == Read::Unreadable) {
        // Left with this launch counted as ended: whoever settles the journal next gives back.
        const QString reason =
            error.isEmpty() ? QStringLiteral("its journal stayed locked") : error;
        MsgBox(keptPatchesMessage(name, reason, m_applied), platform::kMsgCritical);
        letGo();
        return false;
    }
    if (read == Read::Damaged) {
        QFile::remove(path);
        MsgBox(damagedJournalMessage(path), platform::kMsgCritical);
    }
    if (read != Read::Whole) {
        // This launch's own bytes are all that is known now.
        j = ImageJournal{m_identity, {m_imagePath}, {}, m_applied};
    }
    j.holders.removeAll(m_holderName);
    dropEndedHolders(j);
    bool settled = true;
    if (j.holders.isEmpty()) {
        const Recovery r = restoreWhereUnchanged(m_image, j.patches);
        j.patches = r.unsettled;
        if (!r.unsettled.isEmpty()) {
            MsgBox(keptPatchesMessage(name, r.error, r.unsettled), platform::kMsgCritical);
            settled = false;
        }
    }
    // A journal that cannot be written back keeps this launch as a holder; once its lock is
    // gone, the next launch or start counts it as ended.
    storeOrDrop(path, j, lock);
    letGo();
    return settled;
}

PatchJournal::RecoveryReport PatchJournal::recoverLeftBehind()
{
    RecoveryReport report;
    const QDir dir(folder());
    const QStringList journals =
        dir.entryList({kJournalPrefix + QLatin1Char('*') + kJournalSuffix}, QDir::Files);
    for (const QString& name : journals) {
        const QString path = dir.filePath(name);
        FileLock lock;
        if (!lock.lock(path + kLockSuffix, kLockWait))
            continue;
        ImageJournal j;
        QString error;
        switch (readJournal(path, j, error)) {
        case Read::Missing:
            continue;
        case Read::Unreadable:
            MsgBox(unreadableJournalMessage(path, error), platform::kMsgCritical);
            continue;
        case Read::Damaged:
            QFile::remove(path);
            lock.unlockAndRemove();
            MsgBox(damagedJournalMessage(path), platform::kMsgCritical);
            continue;
        case Read::Whole:
            break;
        }
        const bool dropped = dropEndedHolders(j);
        if (j.holders.isEmpty())
            settleJournal(path, j, lock, report);
        else if (dropped)
            platform::replaceSynced(path, encode(j));
    }
    report.deletedFolders = services::ExtractionFolder::removeLeftBehind();
    settleLegacyJournals(report);
    const QString replacement = platform::replacementPathOf(QString());
    removeLeftFiles(folder(), [&](const QString& name) {
        return name.endsWith(replacement) ? name.chopped(replacement.size()) : QString();
    });
    return report;
}

} // namespace quillon::sessions
