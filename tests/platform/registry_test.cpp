/*
 * Checks a registry store kept in one SQLite file: values sit under key paths below predefined
 * roots and are reached by path or through an opened handle. The tests give each store a path
 * inside a temporary folder, write through one call and read back through another, so kinds,
 * bytes, spelling, order and result codes are compared across both ways in. Later tests open
 * several stores or processes on one file, damage the file or take away write permission, and look
 * at the folder and the notices left behind. The shared store is process-wide state, so the test
 * that redirects it also puts it back.
 */
#include "platform/registry.h"

#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

using namespace quillon::platform;
using quillon::test::readFile;
using quillon::test::TempFolder;
using quillon::test::writeFile;

namespace {

// The third segment ends in a blank, so round trips through this path also cover a key name with
// inner blanks, a dash and a blank at its end.
const QString kSection = QStringLiteral("Software\\Quillon\\Quillon - \\Settings");

// Opens the key only for the length of the call. A key that cannot be opened gives the same empty
// list as a key without values, so a test that must tell the two apart has to check openKey
// itself.
QStringList namesOf(Registry& registry, HKEY root, const QString& path)
{
    HKEY key = 0;
    QStringList names;
    if (registry.openKey(root, path, &key) == ERROR_SUCCESS) {
        registry.valueNames(key, &names);
        registry.closeKey(key);
    }
    return names;
}

// Drops the result code: after a read that finds nothing, data is still the empty array it started
// as. A test that must tell an absent value from an empty one calls readValue directly, or looks
// at kind as well.
QByteArray dataOf(Registry& registry, HKEY root, const QString& path, const QString& name,
                  qint32* kind = nullptr)
{
    QByteArray data;
    registry.readValue(root, path, name, kind, &data);
    return data;
}

} // namespace

// Each kind is written and read back by path first; two of the same values are then read through a
// handle.
TEST(Registry, KeepsKindsAndExactBytes)
{
    TempFolder dir;
    Registry registry(dir.file("registry.sqlite3"));
    const struct
    {
        qint32 kind;
        // The lengths are spelled out because the literals hold zero bytes. Without the 6,
        // QByteArray would stop "a\0b\0\0\0" at its first zero and the test would compare a single
        // byte.
        QByteArray data;
    } cases[] = {
        {REG_SZ, QByteArray("text\0", 5)},
        {REG_BINARY, QByteArray("\x00\x01\xff\x00", 4)},
        {REG_DWORD, QByteArray("\x04\x03\x02\x01", 4)},
        {REG_MULTI_SZ, QByteArray("a\0b\0\0\0", 6)},
        {REG_BINARY, QByteArray()},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Names follow the order of the table, v0 to v4. The handle queries below rely on it: v1
        // is the four-byte REG_BINARY and v3 the REG_MULTI_SZ, so a new row belongs at the end.
        const QString name = QStringLiteral("v%1").arg(n++);
        ASSERT_EQ(registry.writeValue(HKEY_CURRENT_USER, kSection, name, c.kind, c.data),
                  ERROR_SUCCESS);
        qint32 kind = 0;
        EXPECT_EQ(dataOf(registry, HKEY_CURRENT_USER, kSection, name, &kind), c.data);
        EXPECT_EQ(kind, c.kind);
    }

    // The same through an open handle, with a size-only query.
    HKEY key = 0;
    ASSERT_EQ(registry.openKey(HKEY_CURRENT_USER, kSection, &key), ERROR_SUCCESS);
    qint32 kind = 0;
    // Either output may be null. Here only the kind is asked for, by a name in the other letter
    // case; the v3 query below asks only for the bytes.
    EXPECT_EQ(registry.queryValue(key, "V1", &kind, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(kind, REG_BINARY);
    QByteArray data;
    EXPECT_EQ(registry.queryValue(key, "v3", nullptr, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, QByteArray("a\0b\0\0\0", 6));
    EXPECT_EQ(registry.closeKey(key), ERROR_SUCCESS);
}

TEST(Registry, NamesAndPathsIgnoreCaseAndKeepFirstSpelling)
{
    TempFolder dir;
    Registry registry(dir.file("registry.sqlite3"));
    registry.writeValue(HKEY_CURRENT_USER, "Software\\Quillon\\Cartridge", "Sonic.Bin.Joy", REG_SZ,
                        "1");
    // Differs from the first write in letter case alone, so it must land on the same value: the
    // data becomes "2" while the stored spelling stays "Sonic.Bin.Joy".
    registry.writeValue(HKEY_CURRENT_USER, "SOFTWARE\\quillon\\CARTRIDGE", "sonic.bin.JOY", REG_SZ,
                        "2");
    // Empty segments do not count.
    registry.writeValue(HKEY_CURRENT_USER, "\\software\\\\QUILLON\\other\\", "x", REG_SZ, "3");

    EXPECT_EQ(dataOf(registry, HKEY_CURRENT_USER, "software\\QUILLON\\cartridge", "SONIC.BIN.joy"),
              "2");
    // A single name in the list proves that the second write replaced the value and did not add a
    // twin.
    EXPECT_EQ(namesOf(registry, HKEY_CURRENT_USER, "Software\\Quillon\\Cartridge"),
              QStringList{"Sonic.Bin.Joy"});

    // Keys keep the spelling of their first writing, and list in creation order.
    HKEY quillon = 0;
    ASSERT_EQ(registry.openKey(HKEY_CURRENT_USER, "software\\quillon", &quillon), ERROR_SUCCESS);
    QString name;
    // Index 0 is the key made by the first write and index 1 the one made by the third; the second
    // write made none. Index 2 is one past the end and must answer with the end code, not with a
    // repeated name.
    EXPECT_EQ(registry.enumKey(quillon, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Cartridge");
    EXPECT_EQ(registry.enumKey(quillon, 1, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "other");
    EXPECT_EQ(registry.enumKey(quillon, 2, &name), ERROR_NO_MORE_ITEMS);
    // A predefined root serves as a handle without being opened. The first write spelled its top
    // key "Software", and the later "SOFTWARE" and "software" must not have changed that.
    EXPECT_EQ(registry.enumKey(HKEY_CURRENT_USER, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Software");

    // "/" is an ordinary character of names; the hives are apart.
    registry.writeValue(HKEY_CURRENT_USER, "a/b", "c\\d/e", REG_SZ, "4");
    // Only paths are split at backslashes. The value name "c\\d/e" holds one and must come back
    // whole.
    EXPECT_EQ(namesOf(registry, HKEY_CURRENT_USER, "A/B"), QStringList{"c\\d/e"});
    // Had "a/b" been split at the slash, a key "a" would exist now. The null handle pointer makes
    // this a pure test for existence.
    EXPECT_EQ(registry.openKey(HKEY_CURRENT_USER, "a", nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.readValue(HKEY_CLASSES_ROOT, "a/b", "c\\d/e", nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
}

// Order is that of first writing, neither alphabetical nor by last change.
TEST(Registry, EnumeratesInCreationOrder)
{
    TempFolder dir;
    Registry registry(dir.file("registry.sqlite3"));
    for (const char* name : {"zeta", "alpha", "Mid"})
        registry.writeValue(HKEY_CURRENT_USER, "k", name, REG_SZ, name);
    // Overwriting a value, even under another spelling, moves it nowhere: "alpha" stays second.
    registry.writeValue(HKEY_CURRENT_USER, "k", "ALPHA", REG_SZ, "again");
    EXPECT_EQ(namesOf(registry, HKEY_CURRENT_USER, "k"), (QStringList{"zeta", "alpha", "Mid"}));

    // Removing a value gives up its place. Written again, "zeta" goes from first to last.
    EXPECT_EQ(registry.removeValue(HKEY_CURRENT_USER, "K", "Zeta"), ERROR_SUCCESS);
    registry.writeValue(HKEY_CURRENT_USER, "k", "zeta", REG_SZ, "back");
    EXPECT_EQ(namesOf(registry, HKEY_CURRENT_USER, "k"), (QStringList{"alpha", "Mid", "zeta"}));

    HKEY key = 0;
    ASSERT_EQ(registry.openKey(HKEY_CURRENT_USER, "k", &key), ERROR_SUCCESS);
    QStringList walked;
    QString name;
    // Stops at the first result that is not success, whatever its cause. The check of index 3
    // afterwards shows that the walk of three names ended because the items ran out.
    for (qint32 i = 0; registry.enumValue(key, i, &name) == ERROR_SUCCESS; ++i)
        walked.append(name);
    EXPECT_EQ(walked, (QStringList{"alpha", "Mid", "zeta"}));
    EXPECT_EQ(registry.enumValue(key, 3, &name), ERROR_NO_MORE_ITEMS);
}

// Callers branch on these codes, so each kind of failure is pinned to its own: an absent key or
// value, the end of a list, a closed handle, a deleted key and a refused argument.
TEST(Registry, EachFailureAnswersItsResultCode)
{
    TempFolder dir;
    Registry registry(dir.file("registry.sqlite3"));
    HKEY key = 0;
    EXPECT_EQ(registry.openKey(HKEY_CURRENT_USER, "missing", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.readValue(HKEY_CURRENT_USER, "missing", "v", nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.removeValue(HKEY_CURRENT_USER, "missing", "v"), ERROR_FILE_NOT_FOUND);

    // Creates the parents "a" and "a\\b" along with the last key; the openKey on "A\\B" further
    // down depends on that.
    ASSERT_EQ(registry.createKey(HKEY_CURRENT_USER, "a\\b\\c", &key), ERROR_SUCCESS);
    EXPECT_EQ(registry.queryValue(key, "v", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.deleteValue(key, "v"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.enumValue(key, 0, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(registry.setValue(key, "v", REG_SZ, "x"), ERROR_SUCCESS);
    EXPECT_EQ(registry.deleteValue(key, "V"), ERROR_SUCCESS);
    EXPECT_EQ(registry.closeKey(key), ERROR_SUCCESS);
    // The variable still holds the old handle after closing. Using it again, to close or to write,
    // must be answered as an invalid handle and must not reach the key.
    EXPECT_EQ(registry.closeKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(registry.setValue(key, "v", REG_SZ, "x"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(registry.openKey(HKEY_CURRENT_USER, "A\\B", nullptr), ERROR_SUCCESS);

    // Deleting a tree takes its subkeys and values; a handle into it is then stale.
    ASSERT_EQ(registry.openKey(HKEY_CURRENT_USER, "a\\b\\c", &key), ERROR_SUCCESS);
    // Puts a value directly on the key to be deleted, so the tree holds both a value and the
    // subkey "c".
    registry.writeValue(HKEY_CURRENT_USER, "a\\b", "kept?", REG_SZ, "no");
    EXPECT_EQ(registry.deleteTree(HKEY_CURRENT_USER, "A\\b"), ERROR_SUCCESS);
    EXPECT_EQ(registry.openKey(HKEY_CURRENT_USER, "a\\b\\c", nullptr), ERROR_FILE_NOT_FOUND);
    // The parent of the deleted tree must survive.
    EXPECT_EQ(registry.openKey(HKEY_CURRENT_USER, "a", nullptr), ERROR_SUCCESS);
    // This handle was never closed, so the answer differs from that for a closed one: the handle
    // is known, but its key is gone.
    EXPECT_EQ(registry.setValue(key, "v", REG_SZ, "x"), ERROR_KEY_DELETED);
    // An empty path would name the root itself, and deleting a whole hive is refused.
    EXPECT_EQ(registry.deleteTree(HKEY_CURRENT_USER, ""), ERROR_INVALID_PARAMETER);
}

// Both stores are open before either one writes, so each must see what the other wrote after it
// was opened. An answer from contents loaded at opening would fail here.
TEST(Registry, TwoStoresOnOneFileLoseNothing)
{
    TempFolder dir;
    const QString file = dir.file("registry.sqlite3");
    Registry a(file);
    Registry b(file);
    a.writeValue(HKEY_CURRENT_USER, kSection, "x", REG_SZ, "from a");
    b.writeValue(HKEY_CURRENT_USER, kSection, "y", REG_SZ, "from b");
    EXPECT_EQ(dataOf(a, HKEY_CURRENT_USER, kSection, "y"), "from b");
    EXPECT_EQ(dataOf(b, HKEY_CURRENT_USER, kSection, "x"), "from a");
    // Opened after both writes, so the names and their order across the two writers must come from
    // the file.
    Registry c(file);
    EXPECT_EQ(namesOf(c, HKEY_CURRENT_USER, kSection), (QStringList{"x", "y"}));
}

// Other accounts must be able neither to read nor to write the store, and the same goes for the
// log beside it, which can hold the same values.
TEST(Registry, FileIsForTheOwnerOnly)
{
    TempFolder dir;
    const QString file = dir.file("sub/registry.sqlite3");
    Registry registry(file);
    registry.writeValue(HKEY_CURRENT_USER, "k", "v", REG_SZ, "x");
    // SQLite keeps recent writes in a "-wal" file next to the database in write-ahead mode. It
    // need not exist at this moment, so a path that stat does not find is passed over.
    for (const QString& path : {file, file + "-wal"}) {
        struct stat st = {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        // The mask drops the file type bits and leaves the permissions; 0600 is read and write for
        // the owner and nothing for group and others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path.toStdString();
    }
}

// A file that is no database must not stop the program, and its bytes must not be lost: the store
// carries on empty and the old content stays under another name.
TEST(Registry, DamagedFileIsMovedAsideAndAFreshOneStarted)
{
    TempFolder dir;
    const QString file = dir.file("registry.sqlite3");
    // 17 bytes repeated 300 times make 5100, far more than the 100-byte header of an SQLite file,
    // and the text does not begin as such a header does.
    const QByteArray garbage = QByteArray("this is no store ").repeated(300);
    writeFile(file, garbage);
    {
        // The block closes this store before the folder is searched and the file opened a second
        // time.
        Registry registry(file);
        // To the caller the replaced store is simply empty: the read reports an absent value, not
        // damage.
        EXPECT_EQ(registry.readValue(HKEY_CURRENT_USER, "k", "v", nullptr, nullptr),
                  ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(registry.writeValue(HKEY_CURRENT_USER, "k", "v", REG_SZ, "x"), ERROR_SUCCESS);
        EXPECT_EQ(dataOf(registry, HKEY_CURRENT_USER, "k", "v"), "x");
    }
    // The store picks the end of the new name, so the file is found by pattern. Exactly one may
    // match, as the write and the reads after the move must not set anything aside again.
    const QStringList aside =
        QDir(dir.path()).entryList({"registry.sqlite3.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(dir.file(aside.first())), garbage);
    Registry again(file);
    EXPECT_EQ(dataOf(again, HKEY_CURRENT_USER, "k", "v"), "x");
}

TEST(Registry, SettingADamagedFileAsideIsToldOnceWithItsNewName)
{
    TempFolder dir;
    const QString file = dir.file("registry.sqlite3");
    writeFile(file, QByteArray("this is no store ").repeated(300));
    Registry registry(file);
    // Taken before any read or write, so the notice cannot depend on a first access. Taking also
    // empties the list, which the second call below confirms.
    const QList<StoreNotice> notices = registry.takeNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, StoreNotice::SetAside);
    EXPECT_EQ(notices[0].folder, dir.path());
    const QStringList aside =
        QDir(dir.path()).entryList({"registry.sqlite3.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // keptAs is the bare file name; the folder travels in its own field, so a message can show
    // both.
    EXPECT_EQ(notices[0].keptAs, aside.first());
    EXPECT_TRUE(registry.takeNotices().isEmpty());
    EXPECT_EQ(registry.writeValue(HKEY_CURRENT_USER, "k", "v", REG_SZ, "x"), ERROR_SUCCESS);

    // A sound store has nothing to tell.
    Registry sound(file);
    EXPECT_TRUE(sound.takeNotices().isEmpty());
}

// A store its user may not write to is read as it is: every write is refused with
// ERROR_ACCESS_DENIED, nothing is renamed or changed, and opening it says why once.
TEST(Registry, ReadOnlyFileOrFolderIsUsedReadOnly)
{
    const struct
    {
        bool lockFolder;
        bool withStore;
        // Compared word for word with the reason in the notice, so a change of wording in the
        // store has to be made here too.
        const char* reason;
    } cases[] = {
        {false, true, "the file registry.sqlite3 is read-only"},
        {true, true, "the folder is read-only"},
        {true, false, "the folder is read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder dir;
        const QString folder = dir.file("quillon");
        const QString file = folder + "/registry.sqlite3";
        if (c.withStore) {
            // The content is made while writing is still allowed, and this store closes at the end
            // of the block, before the bytes are recorded and the permissions taken away.
            Registry writable(file);
            ASSERT_EQ(writable.writeValue(HKEY_CURRENT_USER, "k", "v", REG_SZ, "kept"),
                      ERROR_SUCCESS);
            ASSERT_EQ(writable.writeValue(HKEY_CURRENT_USER, "k", "w", REG_SZ, "also"),
                      ERROR_SUCCESS);
        } else {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        const QString locked = c.lockFolder ? folder : file;
        const QByteArray before = c.withStore ? readFile(file) : QByteArray();
        // The folder keeps read and enter permission (0555), so its files can still be opened but
        // none created, renamed or removed. Otherwise only the file itself loses its write
        // permission (0444).
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), c.lockFolder ? 0555 : 0444), 0);
        {
            Registry registry(file);
            EXPECT_TRUE(registry.isReadOnly());
            // Without a store file the read finds nothing, and dataOf turns that into the empty
            // array.
            EXPECT_EQ(dataOf(registry, HKEY_CURRENT_USER, "k", "v"), c.withStore ? "kept" : "");
            EXPECT_EQ(registry.writeValue(HKEY_CURRENT_USER, "k", "v", REG_SZ, "new"),
                      ERROR_ACCESS_DENIED);
            EXPECT_EQ(registry.writeValue(HKEY_CURRENT_USER, "other", "v", REG_SZ, "new"),
                      ERROR_ACCESS_DENIED);
            EXPECT_EQ(registry.removeValue(HKEY_CURRENT_USER, "k", "w"), ERROR_ACCESS_DENIED);
            HKEY key = 0;
            EXPECT_EQ(registry.createKey(HKEY_CURRENT_USER, "fresh", &key), ERROR_ACCESS_DENIED);
            if (c.withStore) {
                // Opening an existing key needs no write and succeeds, so the refusal has to come
                // from each changing call made through the handle.
                ASSERT_EQ(registry.openKey(HKEY_CURRENT_USER, "k", &key), ERROR_SUCCESS);
                EXPECT_EQ(registry.setValue(key, "v", REG_SZ, "new"), ERROR_ACCESS_DENIED);
                EXPECT_EQ(registry.deleteValue(key, "v"), ERROR_ACCESS_DENIED);
                EXPECT_EQ(registry.deleteTree(HKEY_CURRENT_USER, "k"), ERROR_ACCESS_DENIED);
                EXPECT_EQ(dataOf(registry, HKEY_CURRENT_USER, "k", "w"), "also");
            }
            // The refused writes above must add no notices of their own: there is one for the
            // store, not one for each attempt.
            const QList<StoreNotice> notices = registry.takeNotices();
            ASSERT_EQ(notices.size(), 1);
            EXPECT_EQ(notices[0].kind, StoreNotice::ReadOnly);
            EXPECT_EQ(notices[0].folder, folder);
            EXPECT_EQ(notices[0].reason, c.reason);
            EXPECT_TRUE(registry.takeNotices().isEmpty());
        }
        ::chmod(QFile::encodeName(locked).constData(), c.lockFolder ? 0755 : 0600);
        // Looked at once the permissions are back. The exact list shows that neither a log, a
        // set-aside copy nor a new store was left in the folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot),
                  c.withStore ? QStringList{"registry.sqlite3"} : QStringList{});
        if (c.withStore) {
            EXPECT_EQ(readFile(file), before);
        }
    }
}

// The shared store looks up its folder again as XDG_CONFIG_HOME changes, while a file set by
// useFile overrides the variable.
TEST(Registry, SharedStoreFollowsTheConfigFolder)
{
    TempFolder one;
    TempFolder two;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Clears any explicit file set earlier in this process, which would otherwise hide the changes
    // of the variable.
    Registry::useDefaultFile();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(one.path()));
    EXPECT_EQ(Registry::current().filePath(), one.file("quillon/registry.sqlite3"));
    Registry::current().writeValue(HKEY_CURRENT_USER, "k", "v", REG_SZ, "one");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(two.path()));
    // The second folder has a store of its own, so the value written under the first must not show
    // up here. Switching back then finds "one" again.
    EXPECT_EQ(Registry::current().readValue(HKEY_CURRENT_USER, "k", "v", nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(one.path()));
    EXPECT_EQ(dataOf(Registry::current(), HKEY_CURRENT_USER, "k", "v"), "one");
    EXPECT_TRUE(QFile::exists(one.file("quillon/registry.sqlite3")));

    // An explicit file stays put whatever the folder.
    Registry::useFile(two.file("mine.sqlite3"));
    EXPECT_EQ(Registry::current().readValue(HKEY_CURRENT_USER, "k", "v", nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    qputenv("XDG_CONFIG_HOME", saved);
    // Undoes useFile, so later tests in this process do not go on using a file in this test's
    // folder.
    Registry::useDefaultFile();
}

// Run by the test below in two other processes at once.
TEST(RegistryWorker, WriteValues)
{
    // The variable holds the store path and a name prefix, joined by "|". In an ordinary run it is
    // unset and the test skips itself.
    const QString job = qEnvironmentVariable("QUILLON_REGISTRY_WORKER");
    if (job.isEmpty())
        GTEST_SKIP() << "started by Registry.TwoProcessesWritingAtOnceLoseNothing";
    // The path comes first and is cut at the first "|", so it must not contain that character.
    const QStringList parts = job.split(QLatin1Char('|'));
    Registry registry(parts[0]);
    for (int i = 0; i < 1000; ++i) {
        const QString name = parts[1] + QString::number(i);
        // The other process is writing to the same file, so a lock held there must be waited out
        // inside writeValue; a busy result reaching the caller fails the worker.
        ASSERT_EQ(registry.writeValue(HKEY_CURRENT_USER, kSection, name, REG_SZ, name.toUtf8()),
                  ERROR_SUCCESS);
    }
}

TEST(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    TempFolder dir;
    const QString file = dir.file("registry.sqlite3");
    QProcess workers[2];
    const char* prefixes[2] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLON_REGISTRY_WORKER", file + "|" + prefixes[i]);
        workers[i].setProcessEnvironment(env);
        workers[i].setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same test program with a filter that selects only the worker. start does not
        // wait for the end, so the second process is launched while the first may still be
        // writing.
        workers[i].start(QCoreApplication::applicationFilePath(),
                         {"--gtest_filter=RegistryWorker.WriteValues"});
    }
    for (QProcess& worker : workers) {
        ASSERT_TRUE(worker.waitForFinished(120000));
        // GoogleTest exits with a nonzero code when a test fails. A skipped worker would exit with
        // 0 as well, but the count of names below would then fall short.
        EXPECT_EQ(worker.exitCode(), 0) << worker.readAll().toStdString();
    }
    Registry registry(file);
    const QStringList names = namesOf(registry, HKEY_CURRENT_USER, kSection);
    // Two workers with 1000 names each; the prefixes "a" and "b" keep the names apart, so a lower
    // count means lost writes.
    EXPECT_EQ(names.size(), 2000);
    for (const char* prefix : prefixes) {
        // Samples ten values for each prefix, 0, 111, 222 and so on up to 999, so both ends of
        // each run are covered.
        for (int i = 0; i < 1000; i += 111) {
            const QString name = prefix + QString::number(i);
            EXPECT_EQ(dataOf(registry, HKEY_CURRENT_USER, kSection, name), name.toUtf8());
        }
    }
}
