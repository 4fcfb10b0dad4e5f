#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>

namespace quillon::test {

// A fresh folder for one test, removed afterwards.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Writes bytes to name inside the folder and answers the full path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Files at paths given as bytes (names that are not valid text), deleted with this object: a
// folder's own removal reads names as text and would miss them.
class RawNamedFiles
{
public:
    RawNamedFiles() = default;
    ~RawNamedFiles();
    RawNamedFiles(const RawNamedFiles&) = delete;
    RawNamedFiles& operator=(const RawNamedFiles&) = delete;
    // Makes a new file at path holding bytes; false when it cannot be made or written whole.
    bool write(const QByteArray& path, const QByteArray& bytes);

private:
    QList<QByteArray> m_paths;
};

// The bytes of a list of values (0 to 255).
QByteArray bytes(std::initializer_list<int> values);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);
// Writes an executable script.
bool writeScript(const QString& path, const QByteArray& text);

// A stand-in program that records its arguments (NUL-separated) in "argv" and then its working
// folder in "cwd" next to itself, then exits with 3. Each record is written under a temporary name
// and renamed, so a record that exists is whole.
extern const QByteArray kRecorderScript;
// The arguments in a file written by printf '%s\0'; empty when it is missing or empty.
QStringList readArgs(const QString& path);
// A record another process writes under a temporary name and renames: waits, letting events run,
// until it exists (30 s at most, however busy the machine), then reads it; empty when it never
// comes.
QByteArray readRecord(const QString& path);

// Points XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and
// TMPDIR at fresh folders below base, so nothing a test does reaches the user's own. The runtime
// folder is the owner's alone (0700), as the freedesktop rules want it.
void useOwnFolders(const QString& base);
// From the next test on, gives each test of this process such folders of its own below base,
// so a test never sees the settings, files or journals that an earlier one left.
void giveEachTestItsOwnFolders(const QString& base);

// Folder of the built program and of the unzip module.
QString binaryFolder();
QString libraryFolder();

} // namespace quillon::test
