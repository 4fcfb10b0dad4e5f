#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A per-user registry of our own, kept in one SQLite file: keys under two hives, each holding
// named values of a kind with raw bytes. Key paths ("\" separated) and value names compare without
// regard to case and keep the case they were first written in. Values enumerate in creation order;
// overwriting a value keeps its place. Every write is one transaction, so several running copies
// of the program share one file and each sees the others' changes at once.
namespace quillon::platform {

// Key handles. The two hives are fixed handles; keys opened below them get handles of their own.
using HKEY = quint32;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;

// Value kinds.
inline constexpr qint32 REG_SZ = 1;
inline constexpr qint32 REG_BINARY = 3;
inline constexpr qint32 REG_DWORD = 4;
inline constexpr qint32 REG_MULTI_SZ = 7;

// Result codes of the store's calls; ERROR_SUCCESS is the one success, the others name the
// failure so callers can tell a missing key or value from a broken store.
inline constexpr qint32 ERROR_SUCCESS = 0;
inline constexpr qint32 ERROR_FILE_NOT_FOUND = 2;
inline constexpr qint32 ERROR_INVALID_HANDLE = 6;
inline constexpr qint32 ERROR_INVALID_PARAMETER = 87;
inline constexpr qint32 ERROR_NO_MORE_ITEMS = 259;
// A write to a store that is only readable.
inline constexpr qint32 ERROR_ACCESS_DENIED = 5;
// The store file could not be read or written.
inline constexpr qint32 ERROR_REGISTRY_IO_FAILED = 1016;
// The key behind an open handle was deleted.
inline constexpr qint32 ERROR_KEY_DELETED = 1018;

// What opening the store did that its user should hear of.
struct StoreNotice
{
    enum Kind { ReadOnly, SetAside };
    Kind kind = ReadOnly;
    QString folder; // the folder of the store file
    QString reason; // ReadOnly: why the store is only read ("the folder is read-only")
    QString keptAs; // SetAside: the file name the damaged store was kept under
};

class Registry
{
public:
    // A store on the given file, opened at its first use. A damaged or unreadable file is moved
    // aside (its name gets ".damaged-<date>-<time>") and a fresh store is started. A store file
    // or folder without write permission is used read-only: values are read, and every write
    // answers ERROR_ACCESS_DENIED; nothing is moved.
    explicit Registry(const QString& filePath);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The store the program shares. It lives at defaultFilePath() and follows a change of
    // XDG_CONFIG_HOME, unless useFile() pointed it at a file of its own.
    static Registry& current();
    // Points current() at another file (closing the one in use and its open handles).
    static void useFile(const QString& filePath);
    // Back to defaultFilePath().
    static void useDefaultFile();
    // $XDG_CONFIG_HOME/quillon/registry.sqlite3
    static QString defaultFilePath();

    QString filePath() const;

    // Opens the store when it is not open yet, and answers (once) what opening it did so far:
    // a damaged file set aside, a store used read-only.
    QList<StoreNotice> takeNotices();
    bool isReadOnly();

    // Creates every missing key along subKey below parent and opens the last one.
    qint32 createKey(HKEY parent, const QString& subKey, HKEY* result);
    // Opens an existing key; "" opens parent itself again.
    qint32 openKey(HKEY parent, const QString& subKey, HKEY* result);
    qint32 closeKey(HKEY key);
    // Deletes the key with all its subkeys and values. A hive itself cannot be deleted.
    qint32 deleteTree(HKEY parent, const QString& subKey);

    // kind and data may be null. ERROR_FILE_NOT_FOUND for a missing value.
    qint32 queryValue(HKEY key, const QString& name, qint32* kind, QByteArray* data);
    // Creates or overwrites the value; a new value goes to the end of the key's order, an
    // overwritten one keeps its place and the name it was first written with.
    qint32 setValue(HKEY key, const QString& name, qint32 kind, const QByteArray& data);
    qint32 deleteValue(HKEY key, const QString& name);
    // The name of the value at index in creation order; ERROR_NO_MORE_ITEMS past the last.
    qint32 enumValue(HKEY key, qint32 index, QString* name);
    // All value names of the key in creation order, read at one moment.
    qint32 valueNames(HKEY key, QStringList* names);
    // The name of the subkey at index in creation order; ERROR_NO_MORE_ITEMS past the last.
    qint32 enumKey(HKEY key, qint32 index, QString* name);

    // Path forms of the value calls, each one statement or transaction without a handle.
    qint32 readValue(HKEY root, const QString& keyPath, const QString& name, qint32* kind,
                     QByteArray* data);
    // Creates the key path when missing.
    qint32 writeValue(HKEY root, const QString& keyPath, const QString& name, qint32 kind,
                      const QByteArray& data);
    qint32 removeValue(HKEY root, const QString& keyPath, const QString& name);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quillon::platform
