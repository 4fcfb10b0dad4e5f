#include "platform/change_journal.h"

#include "platform/file_lock.h"
#include "platform/posix_io.h"
#include "platform/state_files.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

const QByteArray kMagic = "QUILLON FILE CHANGES 1\n";
const QString kOwnerPrefix = QStringLiteral("owner-");
const QString kOwnerSuffix = QStringLiteral(".lock");
const QString kRecordPrefix = QStringLiteral("set-");
const QString kRecordSuffix = QStringLiteral(".record");
const QString kPartSuffix = QStringLiteral(".part");
// Differing stretches closer than this are written as one.
constexpr qint64 kJoinGap = 16;

// ---------------------------------------------------------------- this program's owner lock

struct Owner
{
    // A program that ends in order takes its owner file along; records it gave up on are then
    // settled by the next clearing as those of any ended program.
    ~Owner() { lock.unlockAndRemove(); }

    FileLock lock;
    QString id; // "<pid>-<random>"
};

std::mutex& ownerMutex()
{
    static std::mutex m;
    return m;
}

Owner& owner()
{
    static Owner o;
    return o;
}

// Records this program gave up on: the clearing settles them although their owner lives.
QSet<QString>& givenUp()
{
    static QSet<QString> records;
    return records;
}

QString ownerPath(const QString& id)
{
    return changesFolder() + QLatin1Char('/') + kOwnerPrefix + id + kOwnerSuffix;
}

bool makeFolder(QString* reason)
{
    const QByteArray folder = QFile::encodeName(changesFolder());
    if (QDir().mkpath(changesFolder())) {
        ::chmod(folder.constData(), 0700);
        return true;
    }
    if (reason)
        *reason = systemReason(errno ? errno : EACCES);
    return false;
}

// Takes the lock on a fresh owner file: a file there already, or one that another program or a
// clearing locked first, is left for another name.
bool takeOwnerLock(QString* reason)
{
    Owner& o = owner();
    // The owner file lies in the state folder as it is named now; one taken in a folder named
    // before is let go (its records are then settled there as an ended program's).
    if (o.lock.isLocked() &&
        QFileInfo(o.lock.path()).absolutePath() == QDir::cleanPath(changesFolder()))
        return true;
    o.lock.unlockAndRemove();
    if (!makeFolder(reason))
        return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString id =
            QStringLiteral("%1-%2")
                .arg(::getpid())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (o.lock.lock(ownerPath(id), 0, FileLock::Take::New)) {
            o.id = id;
            return true;
        }
        const int e = o.lock.error();
        if (e != EEXIST && e != EWOULDBLOCK) {
            if (reason)
                *reason = systemReason(e);
            return false;
        }
    }
    if (reason)
        *reason = systemReason(EEXIST);
    return false;
}

// ---------------------------------------------------------------- encoding

QDataStream& operator<<(QDataStream& s, const ByteRange& r)
{
    return s << r.offset << r.before << r.after;
}

QDataStream& operator<<(QDataStream& s, const FileChange& c)
{
    s << quint8(c.kind) << c.target << c.temp << c.backup << c.device << c.inode << c.lengthBefore
      << c.lengthAfter << quint32(c.ranges.size());
    for (const ByteRange& r : c.ranges)
        s << r;
    return s;
}

// Counts are read with the data they count: a damaged count ends at the end of the bytes, it
// never asks for more room than they fill. A value no record holds marks the stream corrupt.
void readChange(QDataStream& s, FileChange& c)
{
    quint8 kind = 0;
    quint32 count = 0;
    s >> kind >> c.target >> c.temp >> c.backup >> c.device >> c.inode >> c.lengthBefore >>
        c.lengthAfter >> count;
    if (kind > quint8(FileChange::Kind::InPlace))
        s.setStatus(QDataStream::ReadCorruptData);
    c.kind = FileChange::Kind(kind);
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        ByteRange r;
        s >> r.offset >> r.before >> r.after;
        c.ranges << r;
    }
}

void readChangeList(QDataStream& s, ChangeList& list)
{
    quint8 stage = 0;
    quint32 count = 0;
    s >> stage >> count;
    if (stage > quint8(ChangeList::Stage::Committed))
        s.setStatus(QDataStream::ReadCorruptData);
    list.stage = ChangeList::Stage(stage);
    list.changes.clear();
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        FileChange c;
        readChange(s, c);
        list.changes << c;
    }
}

// ---------------------------------------------------------------- settling

bool removeName(const QByteArray& path)
{
    return path.isEmpty() || ::unlink(path.constData()) == 0 || errno == ENOENT;
}

// Puts one range back where the file still holds what was written: byte by byte, so a byte
// that someone else wrote since stays as it is.
bool undoRange(int fd, const ByteRange& r, qint64 length, qint64 lengthAfter)
{
    if (r.after.isEmpty()) // the file was cut short here
        return length != lengthAfter || pwriteAll(fd, r.before, r.offset) == 0;
    if (r.before.isEmpty()) // the file grew here; cut short below
        return true;
    QByteArray now(r.after.size(), '\0');
    const qint64 got = preadAll(fd, now.data(), now.size(), r.offset);
    if (got < 0)
        return false;
    now.truncate(got);
    QByteArray back = now;
    for (qsizetype i = 0; i < now.size(); ++i)
        if (now.at(i) == r.after.at(i))
            back[i] = r.before.at(i);
    return back == now || pwriteAll(fd, back, r.offset) == 0;
}

bool undoInPlaceAt(int fd, const FileChange& c)
{
    struct stat st
    {
    };
    bool ok = ::fstat(fd, &st) == 0;
    // Another file at that name now is never written.
    if (ok && quint64(st.st_dev) == c.device && quint64(st.st_ino) == c.inode) {
        for (qsizetype i = c.ranges.size() - 1; ok && i >= 0; --i)
            ok = undoRange(fd, c.ranges.at(i), st.st_size, c.lengthAfter);
        if (ok && c.lengthAfter > c.lengthBefore && st.st_size == c.lengthAfter)
            ok = ::ftruncate(fd, c.lengthBefore) == 0;
        ok = ok && ::fsync(fd) == 0;
    }
    return ok && removeName(c.temp);
}

bool undoInPlace(const FileChange& c, int fd)
{
    if (fd >= 0)
        return undoInPlaceAt(fd, c);
    fd = ::open(c.target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT && removeName(c.temp); // nothing left to put back
    const bool ok = undoInPlaceAt(fd, c);
    ::close(fd);
    return ok;
}

bool undoRename(const FileChange& c)
{
    struct stat st
    {
    };
    const bool present = ::lstat(c.target.constData(), &st) == 0;
    const bool renamed = present && quint64(st.st_dev) == c.device && quint64(st.st_ino) == c.inode;
    struct stat old
    {
    };
    const bool backedUp = !c.backup.isEmpty() && ::lstat(c.backup.constData(), &old) == 0;
    bool ok = true;
    if (backedUp && (renamed || !present))
        ok = ::rename(c.backup.constData(), c.target.constData()) == 0;
    else if (renamed && c.backup.isEmpty())
        ok = removeName(c.target);
    // A backup beside a target that is not ours stays: it is the user's old file.
    ok = removeName(c.temp) && ok;
    syncFolderOf(c.target);
    return ok;
}

bool settleChange(const FileChange& c, ChangeList::Stage stage)
{
    switch (stage) {
    case ChangeList::Stage::Writing:
        return removeName(c.temp);
    case ChangeList::Stage::Committing:
        return undoChange(c);
    case ChangeList::Stage::Committed:
        return removeName(c.temp) && removeName(c.backup);
    }
    return false;
}

// ---------------------------------------------------------------- clearing

enum class OwnerState { Alive, Dead, Unknown };

// Whether the owner with that id still runs; a dead owner's lock is held in lock while its
// records are settled, so two clearings never settle one record at once.
OwnerState ownerState(const QString& id, FileLock& lock)
{
    if (lock.lock(ownerPath(id), 0, FileLock::Take::Existing))
        return OwnerState::Dead;
    switch (lock.error()) {
    case ENOENT:
        return OwnerState::Dead;
    case EWOULDBLOCK:
        return OwnerState::Alive;
    default:
        return OwnerState::Unknown;
    }
}

// The owner id in a name of the folder: owner-<id>.lock, set-<id>-<n>.record and
// .set-<id>-<n>-<k>.part, where <id> is <pid>-<random>.
QString ownerOf(const QString& name)
{
    QString rest = name;
    if (rest.startsWith(QLatin1Char('.')))
        rest.remove(0, 1);
    if (rest.startsWith(kOwnerPrefix))
        rest.remove(0, kOwnerPrefix.size());
    else if (rest.startsWith(kRecordPrefix))
        rest.remove(0, kRecordPrefix.size());
    else
        return {};
    const QStringList parts = rest.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return {};
    QString random = parts.at(1);
    random = random.left(random.indexOf(QLatin1Char('.')));
    return parts.at(0) + QLatin1Char('-') + random;
}

// Settles one record file; true when it is gone. One that cannot be read stays for a later
// start; one that was read and is no whole record describes nothing and goes.
bool settleRecord(const QString& path)
{
    ChangeList list;
    switch (readRecordFile(
        path, kMagic, [&](QDataStream& s) { readChangeList(s, list); }, nullptr,
        RecordTail::Nothing)) {
    case RecordRead::Missing:
        return true;
    case RecordRead::Unreadable:
        return false;
    case RecordRead::Whole:
        if (!settleChanges(list))
            return false;
        break;
    case RecordRead::Damaged:
        break;
    }
    return QFile::remove(path) || !QFile::exists(path);
}

void clearOwner(const QString& id, const QStringList& names)
{
    FileLock lock;
    if (ownerState(id, lock) != OwnerState::Dead)
        return;
    bool settled = true;
    for (const QString& name : names) {
        const QString path = changesFolder() + QLatin1Char('/') + name;
        if (name.endsWith(kRecordSuffix) && !name.startsWith(QLatin1Char('.')))
            settled = settleRecord(path) && settled;
        else if (name.endsWith(kPartSuffix))
            QFile::remove(path);
    }
    if (settled)
        lock.unlockAndRemove();
}

} // namespace

QString changesFolder()
{
    return stateFolder() + QStringLiteral("/changes");
}

ChangeRecord::~ChangeRecord()
{
    remove();
}

bool ChangeRecord::save(const ChangeList& list, QString* reason)
{
    const std::lock_guard<std::mutex> lock(ownerMutex());
    if (!takeOwnerLock(reason))
        return false;
    static int counter = 0;
    if (m_path.isEmpty())
        m_path = changesFolder() + QLatin1Char('/') + kRecordPrefix + owner().id +
                 QStringLiteral("-%1").arg(++counter) + kRecordSuffix;
    const QString name = m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString part = changesFolder() + QStringLiteral("/.") +
                         name.left(name.size() - kRecordSuffix.size()) +
                         QStringLiteral("-%1").arg(++counter) + kPartSuffix;
    return replaceSynced(m_path, encodeChangeList(list), reason, part);
}

bool ChangeRecord::remove(QString* reason)
{
    if (m_path.isEmpty())
        return true;
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT) {
        if (reason)
            *reason = systemReason(errno);
        return false;
    }
    m_path.clear();
    return true;
}

void ChangeRecord::giveUp()
{
    if (m_path.isEmpty())
        return;
    const std::lock_guard<std::mutex> lock(ownerMutex());
    givenUp().insert(m_path);
    m_path.clear();
}

bool settleChanges(const ChangeList& list)
{
    bool ok = true;
    for (qsizetype i = list.changes.size() - 1; i >= 0; --i)
        ok = settleChange(list.changes.at(i), list.stage) && ok;
    return ok;
}

bool undoChange(const FileChange& change, int fd)
{
    return change.kind == FileChange::Kind::InPlace ? undoInPlace(change, fd) : undoRename(change);
}

void clearUnfinishedChanges()
{
    const QDir folder(changesFolder());
    if (!folder.exists())
        return;
    QString mine;
    QStringList ownRecords;
    {
        const std::lock_guard<std::mutex> lock(ownerMutex());
        mine = owner().id;
        ownRecords = givenUp().values();
    }
    QMap<QString, QStringList> byOwner;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString id = ownerOf(name);
        if (!id.isEmpty() && id != mine)
            byOwner[id] << name;
    }
    for (auto it = byOwner.cbegin(); it != byOwner.cend(); ++it)
        clearOwner(it.key(), it.value());
    for (const QString& path : ownRecords) {
        if (settleRecord(path)) {
            const std::lock_guard<std::mutex> lock(ownerMutex());
            givenUp().remove(path);
        }
    }
}

QList<ByteRange> changedRanges(const QByteArray& before, const QByteArray& after)
{
    QList<ByteRange> ranges;
    const qint64 common = std::min(before.size(), after.size());
    const char* a = before.constData();
    const char* b = after.constData();
    qint64 i = 0;
    while (i < common) {
        // Equal stretches are passed over in blocks first.
        constexpr qint64 kBlock = 4096;
        if (i + kBlock <= common && std::memcmp(a + i, b + i, kBlock) == 0) {
            i += kBlock;
            continue;
        }
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        const qint64 start = i;
        qint64 end = i + 1; // past the last differing byte
        for (qint64 j = end; j < common && j < end + kJoinGap; ++j)
            if (a[j] != b[j])
                end = j + 1;
        while (end < common && a[end] != b[end])
            ++end;
        ranges << ByteRange{start, before.mid(start, end - start), after.mid(start, end - start)};
        i = end;
    }
    if (after.size() > common)
        ranges << ByteRange{common, {}, after.mid(common)};
    else if (before.size() > common)
        ranges << ByteRange{common, before.mid(common), {}};
    return ranges;
}

QByteArray encodeChangeList(const ChangeList& list)
{
    return encodeRecord(kMagic, [&](QDataStream& s) {
        s << quint8(list.stage) << quint32(list.changes.size());
        for (const FileChange& c : list.changes)
            s << c;
    });
}

bool decodeChangeList(const QByteArray& bytes, ChangeList& list)
{
    return decodeRecord(
        bytes, kMagic, [&](QDataStream& s) { readChangeList(s, list); }, RecordTail::Nothing);
}

} // namespace quillon::platform
