/*
 * Keeps a tree of keys with typed, named values in an SQLite file and offers it through
 * handle-based calls that return error codes. Public methods pass a lambda to Impl::run or
 * runChange, which take the mutex, open the store on first need and repeat the lambda once on a
 * fresh file if the old one proves damaged. Inside, resolve turns a handle into a row id and path,
 * and prepared statements do the work. Names are matched by their case-folded form but kept as
 * first written. A store that may not be written is opened read-only, if need be as an empty one
 * in memory.
 */
#include "platform/registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quillon::platform {

namespace {

// Long enough for another copy's transaction; ours are single rows.
constexpr int kBusyTimeoutMs = 15000;

// The hive root keys have the empty path; every other key names its parent.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    hive INTEGER NOT NULL,
    parent INTEGER REFERENCES reg_keys(id) ON DELETE CASCADE,
    path TEXT NOT NULL,
    folded TEXT NOT NULL,
    UNIQUE(hive, folded));
CREATE INDEX IF NOT EXISTS reg_keys_by_parent ON reg_keys(parent, id);
CREATE TABLE IF NOT EXISTS reg_values(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    key INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    kind INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, folded));
CREATE INDEX IF NOT EXISTS reg_values_in_order ON reg_values(key, id);
INSERT OR IGNORE INTO reg_keys(hive, parent, path, folded) VALUES(2147483648, NULL, '', '');
INSERT OR IGNORE INTO reg_keys(hive, parent, path, folded) VALUES(2147483649, NULL, '', '');
)sql";

// Results of SQLite that mean the file holds no store we can use.
bool isDamage(int code)
{
    // The low byte is the primary result code; extended codes add detail above it.
    // SQLITE_CORRUPT_VTAB, 267, gives 267 & 255 = 11, which is SQLITE_CORRUPT.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// At opening, a file we may not open, or whose tables are not ours, counts as damaged too; a
// busy store or a lack of resources does not.
bool isDamageAtOpen(int code)
{
    // SQLITE_ERROR is what preparing a statement gives when a table lacks an expected column. This
    // wider test is for opening only: later, the same codes would not justify setting the file
    // aside.
    return isDamage(code) || (code & 0xff) == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_ERROR;
}

bool isHive(HKEY key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER;
}

QStringList segmentsOf(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString childPath(const QString& base, const QString& segment)
{
    return base.isEmpty() ? segment : base + QLatin1Char('\\') + segment;
}

// base followed by the segments of sub, without empty segments.
QString joinKeyPath(const QString& base, const QString& sub)
{
    // "Software" and "\Quillon\\View\" give "Software\Quillon\View". An empty sub returns base
    // itself, which is how a handle can address its own key.
    QString path = base;
    for (const QString& segment : segmentsOf(sub))
        path = childPath(path, segment);
    return path;
}

// Owns one compiled statement. It must be finalized before its connection is let go; Impl::close
// does that for the members, and finalizing a null statement does nothing.
class Statement
{
public:
    ~Statement() { finalize(); }
    int prepare(sqlite3* db, const char* sql)
    {
        finalize();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    }
    void finalize()
    {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// One execution of a prepared statement; resets it when done.
class Run
{
public:
    explicit Run(const Statement& statement) : m_stmt(statement.get()) {}
    ~Run()
    {
        // The reset ends the statement's hold on the database, such as an open read, and makes it
        // ready for its next use. Let a Run go out of scope before starting another on the same
        // statement, because the two would share one cursor and one set of bindings.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Run& bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Run& bind(int index, const QString& text)
    {
        // utf8 dies when this method returns, so SQLITE_TRANSIENT has SQLite take its own copy.
        // Parameters count from 1, result columns from 0.
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Run& bindBlob(int index, const QByteArray& bytes)
    {
        // A zero-length blob, never NULL.
        sqlite3_bind_blob(m_stmt, index, bytes.isEmpty() ? "" : bytes.constData(),
                          int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return sqlite3_step(m_stmt); }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString text(int column) const
    {
        // The text is fetched before its length: the fetch may convert the value to UTF-8, and the
        // byte count must be that of the converted form.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray blob(int column) const
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        const int size = sqlite3_column_bytes(m_stmt, column);
        return size > 0 ? QByteArray(data, size) : QByteArray();
    }

private:
    sqlite3_stmt* m_stmt;
};

} // namespace

struct Registry::Impl
{
    // What a handle stands for. The id is an AUTOINCREMENT number, which SQLite does not give out
    // again within a file, so a handle whose key was deleted matches no row instead of some newer
    // key.
    struct Key
    {
        HKEY hive = 0;
        qint64 id = 0;
        QString path; // as first written
    };

    // Guards everything below, including the connection, which is opened with SQLITE_OPEN_NOMUTEX
    // and so has no locking of its own. It is not recursive: code running under it must not call a
    // Registry method that locks.
    std::mutex mutex;
    QString path;
    bool followsDefault = false;
    std::string configHome; // XDG_CONFIG_HOME when the default file was opened
    sqlite3* db = nullptr;
    bool readOnly = false; // writes are refused; set when the store is opened
    QList<StoreNotice> notices;
    // Set by fail() and read by run() to decide on a repeat. exec() does not record here, so a
    // ROLLBACK after a failure leaves the cause intact.
    int lastCode = SQLITE_OK; // the last SQLite failure of the current operation
    qint64 rootIds[2] = {0, 0};
    QHash<HKEY, Key> handles;
    HKEY nextHandle = 1;

    Statement findKey, insertKey, subkeyAt, deleteKey;
    Statement readByKey, readByPath, upsert, deleteByKey, deleteByPath, namesOfKey, nameAt;

    ~Impl() { close(); }

    void close()
    {
        // Statements go first, since they belong to the connection. This also serves after a
        // failed open, where SQLite usually still hands back a connection that has to be closed.
        for (Statement* s : {&findKey, &insertKey, &subkeyAt, &deleteKey, &readByKey, &readByPath,
                             &upsert, &deleteByKey, &deleteByPath, &namesOfKey, &nameAt})
            s->finalize();
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }

    void forget()
    {
        // Handles hold row ids of the file just closed; in another file the same ids could name
        // different keys. Path and notices stay, because moveAside still needs them.
        close();
        handles.clear();
    }

    // A store on another file: what was noticed about the old one no longer applies.
    void switchTo(const QString& filePath, bool followDefault)
    {
        forget();
        notices.clear();
        path = filePath;
        followsDefault = followDefault;
    }

    QString folderOfStore() const
    {
        return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    }

    qint32 fail(int code)
    {
        lastCode = code;
        return ERROR_REGISTRY_IO_FAILED;
    }

    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Runs op on an open store; when the store turns out damaged, starts a fresh one and runs
    // op once more.
    template <typename Op> qint32 run(Op op)
    {
        // op may run twice, so it has to resolve its handles and build its results afresh each
        // time. After moveAside the handle table is empty: a repeat that starts from a hive works
        // on the new store, while one that starts from an older handle answers
        // ERROR_INVALID_HANDLE. A second damage report is returned as it is, which keeps the loop
        // finite.
        std::lock_guard lock(mutex);
        for (int attempt = 0;; ++attempt) {
            if (!open())
                return ERROR_REGISTRY_IO_FAILED;
            lastCode = SQLITE_OK;
            const qint32 result = op();
            if (!isDamage(lastCode) || attempt > 0 || readOnly)
                return result;
            moveAside();
        }
    }

    // A change to the store: refused while it is read-only.
    template <typename Op> qint32 runChange(Op op)
    {
        // The test sits inside the lambda because readOnly is known only once run() has opened the
        // store.
        return run([&]() -> qint32 { return readOnly ? ERROR_ACCESS_DENIED : op(); });
    }

    bool open()
    {
        // The default location is checked on each operation. If XDG_CONFIG_HOME changed while a
        // store was open, that store is closed and its handles and notices are dropped; then the
        // path is worked out again.
        if (followsDefault) {
            const char* env = std::getenv("XDG_CONFIG_HOME");
            const std::string now = env ? env : "";
            if (db && now != configHome)
                switchTo(QString(), true);
            if (!db) {
                configHome = now;
                path = defaultFilePath();
            }
        }
        if (db)
            return true;
        for (int attempt = 0;; ++attempt) {
            const int code = tryOpen();
            if (code == SQLITE_OK)
                return true;
            // tryOpen may stop halfway with a connection in place, and the next try needs a clean
            // start. A busy store or an I/O error leaves the file where it is; only damage moves
            // it aside, and only once per call.
            close();
            if (!isDamageAtOpen(code) || attempt > 0)
                return false;
            moveAside();
        }
    }

    // Why the store may only be read, or "" when it may be written. The mode bits decide, as
    // they do for every file here: root may write anything, yet a store its user made read-only
    // is meant to stay as it is.
    QString readOnlyReason() const
    {
        const QFileInfo info(path);
        const QByteArray native = QFile::encodeName(path);
        struct stat st = {};
        if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            // Opening for writing is a trial that changes nothing; it finds obstacles the mode
            // bits do not show, such as a read-only file system. Other errors are left for
            // prepareFile to report.
            const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            const bool refused = fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
            if (!(st.st_mode & S_IWUSR) || refused)
                return QStringLiteral("the file %1 is read-only").arg(info.fileName());
        }
        // The folder is created here if missing. It must be writable as well as the file, because
        // SQLite puts its journal or write-ahead log next to the database.
        const QString folder = info.absolutePath();
        if (!QDir().mkpath(folder))
            return QStringLiteral("the folder could not be created");
        const QByteArray nativeFolder = QFile::encodeName(folder);
        if (::stat(nativeFolder.constData(), &st) == 0 &&
            (!(st.st_mode & S_IWUSR) || ::access(nativeFolder.constData(), W_OK) != 0))
            return QStringLiteral("the folder is read-only");
        return QString();
    }

    // Creates the file with owner-only access (SQLite gives its journal files the same mode).
    int prepareFile() const
    {
        const QFileInfo info(path);
        const QByteArray native = QFile::encodeName(path);
        // This descriptor is closed again before SQLite opens the file. That order matters:
        // closing any descriptor of a file drops the process's POSIX locks on it, including those
        // SQLite would hold.
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Something that exists but cannot be opened this way, for instance a folder at that
            // path, is reported as SQLITE_CANTOPEN and so handled as damage. A full disk or
            // similar becomes SQLITE_IOERR and leaves things in place.
            const bool unreadable = errno == EACCES || errno == EPERM || errno == EISDIR;
            return unreadable && info.exists() ? SQLITE_CANTOPEN : SQLITE_IOERR;
        }
        struct stat st = {};
        // Only the owner's own file is tightened: mode 0644 has 0644 & 077 = 044 set and becomes
        // 0600, while 0600 gives 0 and is left alone.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
            ::fchmod(fd, 0600);
        ::close(fd);
        return SQLITE_OK;
    }

    int tryOpen()
    {
        readOnly = false;
        if (path.isEmpty())
            return SQLITE_CANTOPEN;
        if (const QString reason = readOnlyReason(); !reason.isEmpty())
            return openReadOnly(reason);
        if (const int code = prepareFile(); code != SQLITE_OK)
            return code;
        const QByteArray native = QFile::encodeName(path);
        int code = sqlite3_open_v2(native.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        // prepareFile has just opened the file, so a refusal now has another cause. The code is
        // changed because SQLITE_CANTOPEN would count as damage and have a possibly healthy store
        // moved aside.
        if (code != SQLITE_OK)
            return (code & 0xff) == SQLITE_CANTOPEN ? SQLITE_IOERR : code;
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if ((code = exec("PRAGMA foreign_keys=ON")) != SQLITE_OK)
            return code;
        // WAL lets readers go on while another copy writes; failing to switch is no fault.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        if ((code = check()) != SQLITE_OK)
            return code;
        // Takes the write lock at once, so two copies starting together set up the tables one
        // after the other. The schema can run on every start: existing tables and root rows are
        // left as they are.
        if ((code = exec("BEGIN IMMEDIATE")) != SQLITE_OK)
            return code;
        if ((code = exec(kSchema)) != SQLITE_OK || (code = exec("COMMIT")) != SQLITE_OK) {
            exec("ROLLBACK");
            return code;
        }
        // Compiling the statements also tests the tables: a database with a reg_keys table of
        // other columns passes the integrity check but fails here.
        if ((code = prepareStatements()) != SQLITE_OK)
            return code;
        return loadRootIds();
    }

    // Opens the file without writing to it; a file that cannot be read so, or holds no store,
    // gives an empty store in memory. Either way every write is refused.
    int openReadOnly(const QString& reason)
    {
        readOnly = true;
        notices.append({StoreNotice::ReadOnly, folderOfStore(), reason, QString()});
        const QByteArray native = QFile::encodeName(path);
        // Encoding the path as a URL keeps a "?" or "#" in a file name from being read as the
        // start of the URI's options. ways holds raw pointers into native and uri, so both must
        // outlive the loop.
        const QByteArray uri = QByteArray("file:") +
                               QUrl::fromLocalFile(path).toEncoded(QUrl::RemoveScheme) +
                               QByteArray("?immutable=1");
        // A write-ahead log with data in it must be read through; without one, the file is
        // read as it stands, which makes no index file next to it.
        const bool logged = QFileInfo(path + QStringLiteral("-wal")).size() > 0;
        const std::pair<const char*, int> plain = {native.constData(), SQLITE_OPEN_READONLY};
        const std::pair<const char*, int> immutable = {uri.constData(),
                                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI};
        const std::pair<const char*, int> ways[] = {
            logged ? plain : immutable,
            logged ? immutable : plain,
            {":memory:", SQLITE_OPEN_READWRITE},
        };
        int code = SQLITE_CANTOPEN;
        for (const auto& [name, flags] : ways) {
            // Drops the connection of the way that just failed. The in-memory way is the only one
            // with SQLITE_OPEN_READWRITE, and these flags tell it apart here and below; the file
            // ways are skipped when there is no file.
            close();
            if (flags != SQLITE_OPEN_READWRITE && !QFileInfo::exists(path))
                continue;
            code = sqlite3_open_v2(name, &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
            if (code == SQLITE_OK)
                code = readOnlyStore(flags == SQLITE_OPEN_READWRITE);
            if (code == SQLITE_OK)
                return SQLITE_OK;
        }
        return code;
    }

    int readOnlyStore(bool empty)
    {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        int code = SQLITE_OK;
        // The memory store starts without tables, and the statements could not be prepared until
        // the schema has made them.
        if (empty && (code = exec(kSchema)) != SQLITE_OK)
            return code;
        if (!empty && (code = check()) != SQLITE_OK)
            return code;
        if ((code = prepareStatements()) != SQLITE_OK)
            return code;
        return loadRootIds();
    }

    int check()
    {
        Statement quickCheck;
        int code = quickCheck.prepare(db, "PRAGMA quick_check");
        if (code != SQLITE_OK)
            return code;
        Run run(quickCheck);
        code = run.step();
        if (code != SQLITE_ROW)
            return code;
        // quick_check answers one row "ok" for a sound file, otherwise rows describing problems;
        // the first row is enough to tell.
        return run.text(0) == QLatin1String("ok") ? SQLITE_OK : SQLITE_CORRUPT;
    }

    int prepareStatements()
    {
        // The parameter numbers must match the bind calls elsewhere. The upsert changes kind and
        // data only, so an overwritten value keeps its id, and with it its place in listings, and
        // its first spelling: writing "color" over "Color" still lists "Color".
        const std::pair<Statement*, const char*> all[] = {
            {&findKey, "SELECT id, path FROM reg_keys WHERE hive = ?1 AND folded = ?2"},
            {&insertKey, "INSERT INTO reg_keys(hive, parent, path, folded) VALUES(?1, ?2, ?3, ?4)"},
            {&subkeyAt,
             "SELECT path FROM reg_keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2"},
            {&deleteKey, "DELETE FROM reg_keys WHERE id = ?1"},
            {&readByKey, "SELECT kind, data FROM reg_values WHERE key = ?1 AND folded = ?2"},
            {&readByPath, "SELECT v.kind, v.data FROM reg_values v JOIN reg_keys k ON v.key = k.id"
                          " WHERE k.hive = ?1 AND k.folded = ?2 AND v.folded = ?3"},
            {&upsert, "INSERT INTO reg_values(key, name, folded, kind, data)"
                      " VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(key, folded)"
                      " DO UPDATE SET kind = excluded.kind, data = excluded.data"},
            {&deleteByKey, "DELETE FROM reg_values WHERE key = ?1 AND folded = ?2"},
            {&deleteByPath, "DELETE FROM reg_values WHERE folded = ?3 AND key ="
                            " (SELECT id FROM reg_keys WHERE hive = ?1 AND folded = ?2)"},
            {&namesOfKey, "SELECT name FROM reg_values WHERE key = ?1 ORDER BY id"},
            {&nameAt, "SELECT name FROM reg_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2"},
        };
        for (const auto& [statement, sql] : all) {
            if (const int code = statement->prepare(db, sql); code != SQLITE_OK)
                return code;
        }
        return SQLITE_OK;
    }

    int loadRootIds()
    {
        // The order fixes the meaning of rootIds, which resolve reads by position: 0 for
        // HKEY_CLASSES_ROOT, 1 for HKEY_CURRENT_USER. The schema adds both rows, so a missing one
        // is reported as corruption.
        const HKEY hives[2] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER};
        for (int i = 0; i < 2; ++i) {
            Run run(findKey);
            run.bind(1, qint64(hives[i])).bind(2, QString());
            const int code = run.step();
            if (code != SQLITE_ROW)
                return code == SQLITE_DONE ? SQLITE_CORRUPT : code;
            rootIds[i] = run.integer(0);
        }
        return SQLITE_OK;
    }

    // Keeps a damaged file (and its write-ahead log) under a dated name.
    void moveAside()
    {
        // Closes the store before its file is renamed. For a read-only store nothing more happens,
        // so the file on disk stays untouched.
        forget();
        if (readOnly)
            return;
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QString base = path + QStringLiteral(".damaged-") + stamp;
        // Two files set aside within the same second would share a name; the later one gets "-1",
        // then "-2" and so on.
        QString aside = base;
        for (int n = 1; QFileInfo::exists(aside); ++n)
            aside = base + QLatin1Char('-') + QString::number(n);
        if (QFile::rename(path, aside))
            notices.append(
                {StoreNotice::SetAside, folderOfStore(), QString(), QFileInfo(aside).fileName()});
        // The log belongs to the old database and keeps a matching name beside it; left in place,
        // it would sit next to the fresh file. The "-shm" file is only an index to the log and can
        // be rebuilt.
        if (QFileInfo::exists(path + QStringLiteral("-wal")))
            QFile::rename(path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }

    std::optional<Key> resolve(HKEY key) const
    {
        if (key == HKEY_CLASSES_ROOT)
            return Key{key, rootIds[0], QString()};
        if (key == HKEY_CURRENT_USER)
            return Key{key, rootIds[1], QString()};
        // Finding the handle does not prove that its key still exists in the store; the statements
        // that use the id find that out.
        const auto it = handles.constFind(key);
        if (it == handles.constEnd())
            return std::nullopt;
        return *it;
    }

    HKEY addHandle(const Key& key)
    {
        // Handles run from 1 to just below HKEY_CLASSES_ROOT and then start over, so a new handle
        // is never 0 and cannot be taken for one of the two hives.
        HKEY handle = nextHandle++;
        if (nextHandle >= HKEY_CLASSES_ROOT)
            nextHandle = 1;
        handles.insert(handle, key);
        return handle;
    }

    // SQLITE_ROW and the key when found, SQLITE_DONE when missing, else the failure.
    int lookUp(HKEY hive, const QString& keyPath, Key* found)
    {
        Run run(findKey);
        // The stored folded column was made by the same toCaseFolded, so "Software\Quillon" and
        // "SOFTWARE\quillon" reach the same row. The path handed back is the spelling used at
        // creation.
        run.bind(1, qint64(hive)).bind(2, keyPath.toCaseFolded());
        const int code = run.step();
        if (code == SQLITE_ROW && found)
            *found = Key{hive, run.integer(0), run.text(1)};
        return code;
    }

    // Inside a transaction: creates the missing keys of sub below base; base becomes the last.
    int createBelow(Key* base, const QString& sub)
    {
        // Works down one level at a time, since each new row needs its parent's id. From base "A",
        // sub "B\C" looks up or inserts "A\B", then "A\B\C". If the base key was deleted
        // meanwhile, the first insert breaks the foreign key and returns SQLITE_CONSTRAINT.
        for (const QString& segment : segmentsOf(sub)) {
            const QString wanted = childPath(base->path, segment);
            Key child;
            const int code = lookUp(base->hive, wanted, &child);
            if (code == SQLITE_ROW) {
                *base = child;
                continue;
            }
            if (code != SQLITE_DONE)
                return code;
            Run insert(insertKey);
            insert.bind(1, qint64(base->hive)).bind(2, base->id).bind(3, wanted);
            insert.bind(4, wanted.toCaseFolded());
            if (const int done = insert.step(); done != SQLITE_DONE)
                return done;
            *base = Key{base->hive, sqlite3_last_insert_rowid(db), wanted};
        }
        return SQLITE_DONE;
    }

    // Opens base\sub, creating it in one transaction when missing.
    qint32 ensureKey(Key* key, const QString& sub)
    {
        const QString full = joinKeyPath(key->path, sub);
        Key found;
        int code = lookUp(key->hive, full, &found);
        if (code == SQLITE_ROW) {
            *key = found;
            return ERROR_SUCCESS;
        }
        if (code != SQLITE_DONE)
            return fail(code);
        // Checked only after the lookup, so a key that already exists can be opened through
        // createKey even in a read-only store.
        if (readOnly)
            return ERROR_ACCESS_DENIED;
        // The write lock is held from here on, so no other copy can add the same key between
        // createBelow's lookup and its insert. A failure at any level rolls back the levels made
        // before it.
        if ((code = exec("BEGIN IMMEDIATE")) != SQLITE_OK)
            return fail(code);
        code = createBelow(key, sub);
        if (code == SQLITE_DONE)
            code = exec("COMMIT");
        if (code != SQLITE_OK) {
            exec("ROLLBACK");
            return (code & 0xff) == SQLITE_CONSTRAINT ? ERROR_KEY_DELETED : fail(code);
        }
        return ERROR_SUCCESS;
    }

    qint32 upsertValue(qint64 keyId, const QString& name, qint32 kind, const QByteArray& data)
    {
        Run run(upsert);
        run.bind(1, keyId).bind(2, name).bind(3, name.toCaseFolded()).bind(4, qint64(kind));
        run.bindBlob(5, data);
        const int code = run.step();
        if (code == SQLITE_DONE)
            return ERROR_SUCCESS;
        // The foreign key finds no row for keyId: the key was deleted after its id was obtained.
        // That is an ordinary answer, so fail() is not called.
        if ((code & 0xff) == SQLITE_CONSTRAINT)
            return ERROR_KEY_DELETED;
        return fail(code);
    }

    static qint32 readRow(Run& run, int code, qint32* kind, QByteArray* data, Impl* self)
    {
        // A missing value and a failure both leave *kind and *data as the caller had them. Either
        // pointer may be null when only the other part is wanted.
        if (code == SQLITE_DONE)
            return ERROR_FILE_NOT_FOUND;
        if (code != SQLITE_ROW)
            return self->fail(code);
        if (kind)
            *kind = qint32(run.integer(0));
        if (data)
            *data = run.blob(1);
        return ERROR_SUCCESS;
    }

    // base\sub when it exists: ERROR_SUCCESS and the key, else ERROR_FILE_NOT_FOUND or the failure.
    qint32 findBelow(const Key& base, const QString& sub, Key* found)
    {
        const int code = lookUp(base.hive, joinKeyPath(base.path, sub), found);
        if (code == SQLITE_DONE)
            return ERROR_FILE_NOT_FOUND;
        return code == SQLITE_ROW ? ERROR_SUCCESS : fail(code);
    }

    // The first column of the index-th row (from 0) that statement lists for keyId.
    qint32 textAt(const Statement& statement, qint64 keyId, qint32 index, QString* text)
    {
        // SQLite treats a negative OFFSET as 0, which would answer with the first row.
        if (index < 0)
            return ERROR_NO_MORE_ITEMS;
        Run run(statement);
        run.bind(1, keyId).bind(2, qint64(index));
        const int code = run.step();
        if (code == SQLITE_DONE)
            return ERROR_NO_MORE_ITEMS;
        if (code != SQLITE_ROW)
            return fail(code);
        *text = run.text(0);
        return ERROR_SUCCESS;
    }

    // Runs a bound DELETE of values; ERROR_FILE_NOT_FOUND when it removed nothing.
    qint32 deleteRows(Run& run)
    {
        const int code = run.step();
        if (code != SQLITE_DONE)
            return fail(code);
        return sqlite3_changes(db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }
};

Registry::Registry(const QString& filePath) : m_impl(std::make_unique<Impl>())
{
    // Nothing is opened here; the first operation that needs the store does that.
    m_impl->path = filePath;
    m_impl->followsDefault = filePath.isEmpty();
}

Registry::~Registry() = default;

Registry& Registry::current()
{
    static Registry shared{QString()};
    return shared;
}

void Registry::useFile(const QString& filePath)
{
    // Dropping the old store also makes its handles invalid. The new file is first touched by the
    // next operation that opens the store.
    Impl& impl = *current().m_impl;
    std::lock_guard lock(impl.mutex);
    impl.switchTo(filePath, false);
}

void Registry::useDefaultFile()
{
    Impl& impl = *current().m_impl;
    std::lock_guard lock(impl.mutex);
    impl.switchTo(QString(), true);
}

QString Registry::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quillon/registry.sqlite3");
}

QString Registry::filePath() const
{
    std::lock_guard lock(m_impl->mutex);
    // The stored path may be empty or out of date while the default is followed, because only
    // open() refreshes it.
    return m_impl->followsDefault ? defaultFilePath() : m_impl->path;
}

QList<StoreNotice> Registry::takeNotices()
{
    std::lock_guard lock(m_impl->mutex);
    // Notices arise while opening, so the store is opened first even if no other call has come
    // yet. The exchange empties the list, and each notice is handed out once.
    m_impl->open();
    return std::exchange(m_impl->notices, {});
}

bool Registry::isReadOnly()
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->open() && m_impl->readOnly;
}

qint32 Registry::createKey(HKEY parent, const QString& subKey, HKEY* result)
{
    // Goes through run, not runChange, so that ensureKey can still open existing keys in a
    // read-only store.
    return m_impl->run([&]() -> qint32 {
        std::optional<Impl::Key> key = m_impl->resolve(parent);
        if (!key)
            return ERROR_INVALID_HANDLE;
        const qint32 code = m_impl->ensureKey(&*key, subKey);
        if (code == ERROR_SUCCESS && result)
            *result = m_impl->addHandle(*key);
        return code;
    });
}

qint32 Registry::openKey(HKEY parent, const QString& subKey, HKEY* result)
{
    return m_impl->run([&]() -> qint32 {
        const std::optional<Impl::Key> base = m_impl->resolve(parent);
        if (!base)
            return ERROR_INVALID_HANDLE;
        Impl::Key key;
        const qint32 code = m_impl->findBelow(*base, subKey, &key);
        if (code == ERROR_SUCCESS && result)
            *result = m_impl->addHandle(key);
        return code;
    });
}

qint32 Registry::closeKey(HKEY key)
{
    // The hives are not in the handle table, so closing them succeeds without effect and they stay
    // usable.
    if (isHive(key))
        return ERROR_SUCCESS;
    std::lock_guard lock(m_impl->mutex);
    return m_impl->handles.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

qint32 Registry::deleteTree(HKEY parent, const QString& subKey)
{
    return m_impl->runChange([&]() -> qint32 {
        const std::optional<Impl::Key> base = m_impl->resolve(parent);
        if (!base)
            return ERROR_INVALID_HANDLE;
        // An empty full path means a hive root, which must not go: the other keys hang below it.
        // An empty subKey with an ordinary handle passes and deletes that handle's own key.
        if (joinKeyPath(base->path, subKey).isEmpty())
            return ERROR_INVALID_PARAMETER;
        Impl::Key key;
        if (const qint32 found = m_impl->findBelow(*base, subKey, &key); found != ERROR_SUCCESS)
            return found;
        Run run(m_impl->deleteKey);
        // Only this one row is named; subkeys and values follow by ON DELETE CASCADE. Handles to
        // the deleted keys stay in the table, where reading a value finds nothing and writing one
        // gives ERROR_KEY_DELETED.
        run.bind(1, key.id);
        const int code = run.step();
        return code == SQLITE_DONE ? ERROR_SUCCESS : m_impl->fail(code);
    });
}

qint32 Registry::queryValue(HKEY key, const QString& name, qint32* kind, QByteArray* data)
{
    return m_impl->run([&]() -> qint32 {
        const std::optional<Impl::Key> k = m_impl->resolve(key);
        if (!k)
            return ERROR_INVALID_HANDLE;
        // A deleted key and a missing value look the same here: both give no row and
        // ERROR_FILE_NOT_FOUND.
        Run run(m_impl->readByKey);
        run.bind(1, k->id).bind(2, name.toCaseFolded());
        return Impl::readRow(run, run.step(), kind, data, m_impl.get());
    });
}

qint32 Registry::setValue(HKEY key, const QString& name, qint32 kind, const QByteArray& data)
{
    return m_impl->runChange([&]() -> qint32 {
        const std::optional<Impl::Key> k = m_impl->resolve(key);
        if (!k)
            return ERROR_INVALID_HANDLE;
        return m_impl->upsertValue(k->id, name, kind, data);
    });
}

qint32 Registry::deleteValue(HKEY key, const QString& name)
{
    return m_impl->runChange([&]() -> qint32 {
        const std::optional<Impl::Key> k = m_impl->resolve(key);
        if (!k)
            return ERROR_INVALID_HANDLE;
        Run run(m_impl->deleteByKey);
        run.bind(1, k->id).bind(2, name.toCaseFolded());
        return m_impl->deleteRows(run);
    });
}

qint32 Registry::enumValue(HKEY key, qint32 index, QString* name)
{
    return m_impl->run([&]() -> qint32 {
        const std::optional<Impl::Key> k = m_impl->resolve(key);
        if (!k)
            return ERROR_INVALID_HANDLE;
        // The index is a position, not a fixed number. After deleting the value at 0, the former
        // value 1 answers to 0, so a loop that deletes while counting up would skip entries.
        QString listed;
        const qint32 code = m_impl->textAt(m_impl->nameAt, k->id, index, &listed);
        if (code == ERROR_SUCCESS && name)
            *name = listed;
        return code;
    });
}

qint32 Registry::valueNames(HKEY key, QStringList* names)
{
    return m_impl->run([&]() -> qint32 {
        const std::optional<Impl::Key> k = m_impl->resolve(key);
        if (!k)
            return ERROR_INVALID_HANDLE;
        QStringList listed;
        // One pass over the rows gives a consistent list, whereas repeated enumValue calls can see
        // changes in between. *names is set only when the whole list was read.
        Run run(m_impl->namesOfKey);
        run.bind(1, k->id);
        int code;
        while ((code = run.step()) == SQLITE_ROW)
            listed.append(run.text(0));
        if (code != SQLITE_DONE)
            return m_impl->fail(code);
        if (names)
            *names = listed;
        return ERROR_SUCCESS;
    });
}

qint32 Registry::enumKey(HKEY key, qint32 index, QString* name)
{
    return m_impl->run([&]() -> qint32 {
        const std::optional<Impl::Key> k = m_impl->resolve(key);
        if (!k)
            return ERROR_INVALID_HANDLE;
        // The query gives the subkey's full path, and only the last segment is its name:
        // "Software\Quillon" gives "Quillon". Roots have no parent and are never listed, so there
        // is always a last segment.
        QString path;
        const qint32 code = m_impl->textAt(m_impl->subkeyAt, k->id, index, &path);
        if (code == ERROR_SUCCESS && name)
            *name = segmentsOf(path).constLast();
        return code;
    });
}

qint32 Registry::readValue(HKEY root, const QString& keyPath, const QString& name, qint32* kind,
                           QByteArray* data)
{
    return m_impl->run([&]() -> qint32 {
        const std::optional<Impl::Key> base = m_impl->resolve(root);
        if (!base)
            return ERROR_INVALID_HANDLE;
        // A single joined query finds key and value together, without creating a handle.
        Run run(m_impl->readByPath);
        run.bind(1, qint64(base->hive));
        run.bind(2, joinKeyPath(base->path, keyPath).toCaseFolded());
        run.bind(3, name.toCaseFolded());
        return Impl::readRow(run, run.step(), kind, data, m_impl.get());
    });
}

qint32 Registry::writeValue(HKEY root, const QString& keyPath, const QString& name, qint32 kind,
                            const QByteArray& data)
{
    return m_impl->runChange([&]() -> qint32 {
        const std::optional<Impl::Key> base = m_impl->resolve(root);
        if (!base)
            return ERROR_INVALID_HANDLE;
        Impl::Key key;
        // The usual case, an existing key, takes one lookup and one upsert without an explicit
        // transaction. ERROR_KEY_DELETED from the upsert means another copy removed the key in
        // between, and falls through to the slower way below.
        const int found = m_impl->lookUp(base->hive, joinKeyPath(base->path, keyPath), &key);
        if (found == SQLITE_ROW) {
            const qint32 code = m_impl->upsertValue(key.id, name, kind, data);
            if (code != ERROR_KEY_DELETED)
                return code;
        } else if (found != SQLITE_DONE) {
            return m_impl->fail(found);
        }
        // The key is missing (or went away just now): create it and write in one transaction.
        Impl& impl = *m_impl;
        int code = impl.exec("BEGIN IMMEDIATE");
        if (code != SQLITE_OK)
            return impl.fail(code);
        // Starts again from the base because key may hold the row that has just vanished. If the
        // value cannot be written, the rollback also removes the keys created for it.
        key = *base;
        if ((code = impl.createBelow(&key, keyPath)) != SQLITE_DONE) {
            impl.exec("ROLLBACK");
            return (code & 0xff) == SQLITE_CONSTRAINT ? ERROR_KEY_DELETED : impl.fail(code);
        }
        if (const qint32 result = impl.upsertValue(key.id, name, kind, data);
            result != ERROR_SUCCESS) {
            impl.exec("ROLLBACK");
            return result;
        }
        if ((code = impl.exec("COMMIT")) != SQLITE_OK) {
            impl.exec("ROLLBACK");
            return impl.fail(code);
        }
        return ERROR_SUCCESS;
    });
}

qint32 Registry::removeValue(HKEY root, const QString& keyPath, const QString& name)
{
    return m_impl->runChange([&]() -> qint32 {
        const std::optional<Impl::Key> base = m_impl->resolve(root);
        if (!base)
            return ERROR_INVALID_HANDLE;
        // The statement finds the key itself, so a missing key and a missing value both remove no
        // rows and give ERROR_FILE_NOT_FOUND.
        Run run(m_impl->deleteByPath);
        run.bind(1, qint64(base->hive));
        run.bind(2, joinKeyPath(base->path, keyPath).toCaseFolded());
        run.bind(3, name.toCaseFolded());
        return m_impl->deleteRows(run);
    });
}

} // namespace quillon::platform
