#include "sessions/patch_journal.h"

#include "platform/binary_file.h"
#include "platform/registry.h"
#include "services/extraction_folder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <utility>

namespace quillon::sessions {

using platform::BinaryFile;

namespace {

const QByteArray kJournalMagic = "QUILLON PATCH JOURNAL 2\n";
const QByteArray kRecordMagic = "QUILLON LAUNCH RECORD 1\n";
const QString kJournalPrefix = QStringLiteral("image-");
const QString kJournalSuffix = QStringLiteral(".journal");
const QString kRecordPrefix = QStringLiteral("launch-");
const QString kRecordSuffix = QStringLiteral(".record");
const QString kLockSuffix = QStringLiteral(".lock");
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
// How long a change to a shared journal waits for another program's change to end (ms).
constexpr int kLockWait = 5000;

// The shared journal of one image.
struct ImageJournal
{
    QString imagePath;
    QStringList holders; // names of the launch records that run on the patched image
    QList<AppliedPatch> patches;
};

struct LaunchRecord
{
    QString privateFolder;
    QStringList files;
};

QString recordPath(const QString& name)
{
    return PatchJournal::folder() + QLatin1Char('/') + name + kRecordSuffix;
}

// One journal per file, whatever path a launch reached it by.
QString journalPathFor(const QString& imagePath)
{
    const QFileInfo info(imagePath);
    const QString canonical = info.canonicalFilePath();
    const QString key = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    return PatchJournal::folder() + QLatin1Char('/') + kJournalPrefix +
           QString::fromLatin1(hash.toHex()) + kJournalSuffix;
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

template <typename Write> QByteArray encodeWith(const QByteArray& magic, Write write)
{
    QByteArray out = magic;
    QDataStream s(&out, QIODevice::WriteOnly | QIODevice::Append);
    s.setVersion(kStreamVersion);
    write(s);
    // The end marker tells a whole file from one cut short.
    s << magic;
    return out;
}

QByteArray encode(const ImageJournal& j)
{
    return encodeWith(kJournalMagic, [&](QDataStream& s) {
        s << j.imagePath << j.holders << quint32(j.patches.size());
        for (const AppliedPatch& p : j.patches)
            s << p.position << p.written << p.before;
    });
}

QByteArray encode(const LaunchRecord& r)
{
    return encodeWith(kRecordMagic, [&](QDataStream& s) { s << r.privateFolder << r.files; });
}

// Reads a file written by encodeWith; nothing when it is missing, cut short or of another kind.
template <typename Read> bool decodeWith(const QString& path, const QByteArray& magic, Read read)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith(magic))
        return false;
    QDataStream s(bytes.mid(magic.size()));
    s.setVersion(kStreamVersion);
    read(s);
    QByteArray end;
    s >> end;
    return s.status() == QDataStream::Ok && end == magic;
}

std::optional<ImageJournal> readJournal(const QString& path)
{
    ImageJournal j;
    const bool ok = decodeWith(path, kJournalMagic, [&](QDataStream& s) {
        quint32 count = 0;
        s >> j.imagePath >> j.holders >> count;
        // The count is only an upper bound: the stream ends the loop when the bytes run out.
        for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
            AppliedPatch p;
            s >> p.position >> p.written >> p.before;
            j.patches.append(p);
        }
    });
    if (!ok)
        return std::nullopt;
    return j;
}

std::optional<LaunchRecord> readRecord(const QString& path)
{
    LaunchRecord r;
    if (!decodeWith(path, kRecordMagic, [&](QDataStream& s) { s >> r.privateFolder >> r.files; }))
        return std::nullopt;
    return r;
}

// Written under a temporary name, synced and renamed over path: a reader finds the old or the
// new journal whole, never half of one.
bool writeSynced(const QString& path, const QByteArray& bytes)
{
    platform::ReplacingFile out(path);
    return out.open() && out.file().write(1, bytes) && out.commit();
}

std::unique_ptr<QLockFile> lockFor(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path + kLockSuffix);
    // Only a lock whose program has ended counts as stale, however long a run takes.
    lock->setStaleLockTime(0);
    return lock;
}

// Whether the launch of that record still runs: its program holds the record's lock.
bool holderRuns(const QString& name)
{
    const std::unique_ptr<QLockFile> lock = lockFor(recordPath(name));
    if (!lock->tryLock(0))
        return true;
    lock->unlock();
    return false;
}

// Drops the holders that have ended; answers whether any was dropped.
bool dropEndedHolders(ImageJournal& j)
{
    const qsizetype before = j.holders.size();
    j.holders.removeIf([](const QString& name) { return !holderRuns(name); });
    return j.holders.size() != before;
}

bool isInside(const QString& path, const QString& folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    return !canonicalFolder.isEmpty() &&
           canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

// Deletes the listed files inside a dead launch's private folder, then the folders left empty.
// Anything else there stays, and so does every folder that still holds something.
bool deleteLeftExtracted(const LaunchRecord& r)
{
    if (r.privateFolder.isEmpty() || !QFileInfo(r.privateFolder).isDir())
        return false;
    QStringList inside;
    for (const QString& path : r.files) {
        if (isInside(path, r.privateFolder) && QFileInfo(path).isFile())
            inside << path;
    }
    services::ExtractionFolder left;
    left.adopt(r.privateFolder, inside);
    left.remove();
    return !QFileInfo::exists(r.privateFolder);
}

} // namespace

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

bool writePatches(BinaryFile& file, const QList<AppliedPatch>& patches)
{
    bool ok = true;
    for (const AppliedPatch& p : patches) {
        if (!p.written.isEmpty() && !file.write(p.position, p.written))
            ok = false;
    }
    return ok;
}

bool restorePatches(const QString& path, const QList<AppliedPatch>& patches)
{
    BinaryFile file(path, BinaryFile::Mode::ReadWrite);
    if (!file.isOpen())
        return false;
    bool ok = true;
    for (auto it = patches.crbegin(); it != patches.crend(); ++it) {
        if (!it->before.isEmpty() && !file.write(it->position, it->before))
            ok = false;
    }
    return file.sync() && ok;
}

Recovery restoreWhereUnchanged(const QString& path, const QList<AppliedPatch>& patches)
{
    Recovery out;
    if (patches.isEmpty())
        return out;
    QList<qsizetype> undo; // indexes to undo, last patch first
    {
        const BinaryFile file(path, BinaryFile::Mode::Read);
        if (!file.isOpen()) {
            out.unsettled = patches;
            return out;
        }
        const qint64 length = file.length();
        for (qsizetype i = patches.size() - 1; i >= 0; --i) {
            const AppliedPatch& p = patches[i];
            if (!fitsFile(p, length)) {
                ++out.skipped;
                continue;
            }
            // The bytes at p's place once the later patches are undone.
            QByteArray now = file.read(p.position, p.written.size());
            for (const qsizetype later : std::as_const(undo))
                overlay(now, p.position, patches[later].position, patches[later].before);
            if (now == p.written)
                undo.append(i);
        }
    }
    if (undo.isEmpty())
        return out;

    BinaryFile file(path, BinaryFile::Mode::ReadWrite);
    QList<qsizetype> failed;
    for (const qsizetype i : std::as_const(undo)) {
        if (file.isOpen() && file.write(patches[i].position, patches[i].before))
            ++out.restored;
        else
            failed.append(i);
    }
    if (file.isOpen() && !file.sync()) {
        failed = undo;
        out.restored = 0;
    }
    std::sort(failed.begin(), failed.end());
    for (const qsizetype i : std::as_const(failed))
        out.unsettled.append(patches[i]);
    return out;
}

// ---------------------------------------------------------------- the journal of one launch

PatchJournal::PatchJournal() = default;

PatchJournal::~PatchJournal()
{
    if (m_lock)
        m_lock->unlock();
}

QString PatchJournal::folder()
{
    return QFileInfo(platform::Registry::current().filePath()).absolutePath() +
           QStringLiteral("/journal");
}

bool PatchJournal::open()
{
    if (isOpen())
        return true;
    if (!QDir().mkpath(folder()) || !QFileInfo(folder()).isDir())
        return false;
    // A name that no record and no lock holds, so a dead program's record stays whole.
    static int counter = 0;
    QString name;
    do {
        name = QStringLiteral("%1%2-%3")
                   .arg(kRecordPrefix)
                   .arg(QCoreApplication::applicationPid())
                   .arg(++counter);
    } while (QFileInfo::exists(recordPath(name)) ||
             QFileInfo::exists(recordPath(name) + kLockSuffix));

    std::unique_ptr<QLockFile> lock = lockFor(recordPath(name));
    if (!lock->tryLock(0))
        return false;
    if (!writeSynced(recordPath(name), encode(LaunchRecord{}))) {
        lock->unlock();
        return false;
    }
    m_name = name;
    m_lock = std::move(lock);
    return true;
}

bool PatchJournal::recordExtracted(const QString& privateFolder, const QStringList& files)
{
    return isOpen() && writeSynced(recordPath(m_name), encode(LaunchRecord{privateFolder, files}));
}

bool PatchJournal::applyPatches(const QString& imagePath, const QList<cart::DynamicPatch>& patches)
{
    if (!isOpen() || !m_imagePath.isEmpty())
        return false;
    const QString path = journalPathFor(imagePath);
    const std::unique_ptr<QLockFile> guard = lockFor(path);
    if (!guard->tryLock(kLockWait))
        return false;

    ImageJournal j{imagePath, {}, {}};
    if (QFileInfo::exists(path)) {
        const std::optional<ImageJournal> read = readJournal(path);
        if (!read)
            return false;
        j = *read;
    }
    dropEndedHolders(j);
    if (j.holders.isEmpty() && !j.patches.isEmpty()) {
        // Left by launches that ended without their clean-up: settled before anything new.
        j.patches = restoreWhereUnchanged(j.imagePath, j.patches).unsettled;
    }

    BinaryFile image(imagePath, BinaryFile::Mode::ReadWrite);
    if (!image.isOpen())
        return false;
    // Planned on the image as it is now, so the before bytes of a launch that joins others are
    // their bytes: undoing all of it last patch first gives back what was there before any.
    const QList<AppliedPatch> plan = planPatches(image, patches);
    if (plan.isEmpty())
        return true;
    j.patches += plan;
    j.holders.append(m_name);
    if (!writeSynced(path, encode(j)))
        return false;
    m_imagePath = imagePath;
    m_applied = plan;
    writePatches(image, plan);
    image.sync();
    return true;
}

void PatchJournal::releaseImage()
{
    if (m_imagePath.isEmpty())
        return;
    const QString imagePath = std::exchange(m_imagePath, QString());
    const QString path = journalPathFor(imagePath);
    const std::unique_ptr<QLockFile> guard = lockFor(path);
    // Without the lock this launch stays a holder; once its record is gone, the launch that
    // settles the journal next counts it as ended.
    if (!guard->tryLock(kLockWait))
        return;
    std::optional<ImageJournal> j = readJournal(path);
    if (!j) {
        // The shared journal is gone: this launch's own bytes are all it knows of.
        restorePatches(imagePath, m_applied);
        return;
    }
    j->holders.removeAll(m_name);
    dropEndedHolders(*j);
    if (!j->holders.isEmpty()) {
        writeSynced(path, encode(*j));
        return;
    }
    if (restorePatches(j->imagePath, j->patches)) {
        QFile::remove(path);
        return;
    }
    // Kept without holders: the next start puts back what it can.
    writeSynced(path, encode(*j));
}

void PatchJournal::remove()
{
    if (!m_lock)
        return;
    QFile::remove(recordPath(m_name));
    m_lock->unlock();
    m_lock.reset();
    m_name.clear();
}

PatchJournal::RecoveryReport PatchJournal::recoverLeftBehind()
{
    RecoveryReport report;
    const QDir dir(folder());
    const QStringList journals =
        dir.entryList({kJournalPrefix + QLatin1Char('*') + kJournalSuffix}, QDir::Files);
    for (const QString& name : journals) {
        const QString path = dir.filePath(name);
        const std::unique_ptr<QLockFile> guard = lockFor(path);
        if (!guard->tryLock(kLockWait))
            continue;
        std::optional<ImageJournal> j = readJournal(path);
        if (!j) {
            // Nothing in it can be read, so nothing can be settled by it.
            QFile::remove(path);
            continue;
        }
        const bool dropped = dropEndedHolders(*j);
        if (!j->holders.isEmpty()) {
            if (dropped)
                writeSynced(path, encode(*j));
            continue;
        }
        const Recovery r = restoreWhereUnchanged(j->imagePath, j->patches);
        report.skippedEntries += r.skipped;
        if (r.restored > 0)
            report.restoredImages << j->imagePath;
        if (r.unsettled.isEmpty()) {
            QFile::remove(path);
        } else {
            j->patches = r.unsettled;
            writeSynced(path, encode(*j));
        }
    }

    const QStringList records =
        dir.entryList({kRecordPrefix + QLatin1Char('*') + kRecordSuffix}, QDir::Files);
    for (const QString& name : records) {
        const QString path = dir.filePath(name);
        const std::unique_ptr<QLockFile> lock = lockFor(path);
        if (!lock->tryLock(0))
            continue;
        if (const std::optional<LaunchRecord> r = readRecord(path)) {
            if (deleteLeftExtracted(*r))
                report.deletedFolders << r->privateFolder;
        }
        QFile::remove(path);
        lock->unlock();
    }
    return report;
}

} // namespace quillon::sessions
