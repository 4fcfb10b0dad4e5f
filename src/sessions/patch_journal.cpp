#include "sessions/patch_journal.h"

#include "platform/binary_file.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <limits>
#include <optional>

namespace quillon::sessions {

using platform::BinaryFile;

namespace {

const QByteArray kMagic = "QUILLON PATCH JOURNAL 1\n";
const QString kSuffix = QStringLiteral(".journal");
const QString kLockSuffix = QStringLiteral(".lock");
constexpr auto kStreamVersion = QDataStream::Qt_6_0;

qint64 endOf(const AppliedPatch& p)
{
    return p.position - 1 + p.written.size();
}

// The span [first, last] of 1-based positions the patches touch; last < first when none do.
std::pair<qint64, qint64> spanOf(const QList<AppliedPatch>& patches)
{
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = 0;
    for (const AppliedPatch& p : patches) {
        if (p.written.isEmpty())
            continue;
        first = std::min(first, p.position);
        last = std::max(last, endOf(p));
    }
    return {first, last};
}

bool isWellFormed(const AppliedPatch& p)
{
    return p.position >= 1 && p.written.size() == p.before.size();
}

QByteArray encode(const QString& imagePath, const QList<AppliedPatch>& patches)
{
    QByteArray out = kMagic;
    QDataStream s(&out, QIODevice::WriteOnly | QIODevice::Append);
    s.setVersion(kStreamVersion);
    s << imagePath << quint32(patches.size());
    for (const AppliedPatch& p : patches)
        s << p.position << p.written << p.before;
    // The end marker tells a whole journal from one cut short.
    s << kMagic;
    return out;
}

} // namespace

QList<AppliedPatch> planPatches(const BinaryFile& file, const QList<cart::DynamicPatch>& patches)
{
    QList<AppliedPatch> plan;
    for (const cart::DynamicPatch& p : patches)
        plan.append({p.position, p.newBytes, QByteArray()});
    const auto [first, last] = spanOf(plan);
    // The touched span as it will change, one patch after the other.
    QByteArray span = last >= first ? file.read(first, last - first + 1) : QByteArray();
    for (AppliedPatch& p : plan) {
        if (p.written.isEmpty())
            continue;
        const qint64 at = p.position - first;
        p.before = span.mid(at, p.written.size());
        span.replace(at, p.written.size(), p.written);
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
    file.sync();
    return ok;
}

bool restoreIfUnchanged(const QString& path, const QList<AppliedPatch>& patches)
{
    if (!std::all_of(patches.begin(), patches.end(), isWellFormed))
        return false;
    {
        const BinaryFile file(path, BinaryFile::Mode::Read);
        if (!file.isOpen())
            return false;
        const auto [first, last] = spanOf(patches);
        if (last < first)
            return true;
        if (last > file.length())
            return false;
        // Undo the patches on a copy of the span; every step must find what was written.
        QByteArray span = file.read(first, last - first + 1);
        for (auto it = patches.crbegin(); it != patches.crend(); ++it) {
            const qint64 at = it->position - first;
            if (span.mid(at, it->written.size()) != it->written)
                return false;
            span.replace(at, it->before.size(), it->before);
        }
    }
    return restorePatches(path, patches);
}

// ---------------------------------------------------------------- the journal

PatchJournal::PatchJournal() = default;

PatchJournal::~PatchJournal()
{
    if (m_lock)
        m_lock->unlock();
}

QString PatchJournal::folder()
{
    return QFileInfo(platform::Registry::current().filePath()).absolutePath();
}

bool PatchJournal::write(const QString& imagePath, const QList<AppliedPatch>& patches)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        return false;
    // A name that neither a journal nor a lock holds, so a dead program's journal stays whole.
    static int counter = 0;
    QString path;
    do {
        path = QStringLiteral("%1/launch-%2-%3%4")
                   .arg(dir)
                   .arg(QCoreApplication::applicationPid())
                   .arg(++counter)
                   .arg(kSuffix);
    } while (QFileInfo::exists(path) || QFileInfo::exists(path + kLockSuffix));

    auto lock = std::make_unique<QLockFile>(path + kLockSuffix);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    platform::ReplacingFile out(path);
    const QByteArray bytes = encode(imagePath, patches);
    if (!out.open() || !out.file().write(1, bytes) || !out.commit()) {
        lock->unlock();
        return false;
    }
    m_path = path;
    m_lock = std::move(lock);
    return true;
}

void PatchJournal::remove()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

std::optional<PatchJournal::Contents> PatchJournal::read(const QString& journalPath)
{
    QFile f(journalPath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith(kMagic))
        return std::nullopt;
    QDataStream s(bytes.mid(kMagic.size()));
    s.setVersion(kStreamVersion);
    Contents c;
    quint32 count = 0;
    s >> c.imagePath >> count;
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        AppliedPatch p;
        s >> p.position >> p.written >> p.before;
        c.patches.append(p);
    }
    QByteArray end;
    s >> end;
    if (s.status() != QDataStream::Ok || end != kMagic)
        return std::nullopt;
    return c;
}

QStringList PatchJournal::recoverLeftBehind()
{
    QStringList restored;
    const QDir dir(folder());
    const QStringList names =
        dir.entryList({QStringLiteral("launch-*") + kSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        QLockFile lock(path + kLockSuffix);
        // Only a lock whose program has ended counts as stale, however long a run takes.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        if (const std::optional<Contents> c = read(path)) {
            if (restoreIfUnchanged(c->imagePath, c->patches))
                restored << c->imagePath;
        }
        QFile::remove(path);
        lock.unlock();
    }
    return restored;
}

} // namespace quillon::sessions
