/*
 * Gives tests their files and surroundings: temporary folders, whole-file reads and writes, a
 * recorder script with the readers for its records, and environment variables that point into
 * folders of the test's own. The folder helpers change the environment of the whole process, so
 * what is started or looked up later follows them. The recorder and its readers share a format:
 * arguments that each end in a NUL, in a file that appears only when complete.
 */
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace quillon::test {

TempFolder::TempFolder() : m_dir(QDir::tempPath() + QStringLiteral("/quillon-test-XXXXXX")) {}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    // Makes the parent folders first, so a name such as "a/b.bin" works in an empty folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, bytes);
    return path;
}

QByteArray TempFolder::read(const QString& name) const
{
    return readFile(file(name));
}

RawNamedFiles::~RawNamedFiles()
{
    for (const QByteArray& path : std::as_const(m_paths))
        ::unlink(path.constData());
}

bool RawNamedFiles::write(const QByteArray& path, const QByteArray& bytes)
{
    // O_EXCL refuses a path that already exists, so the destructor deletes only files that this
    // object made.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Noted before the bytes are written, so a file left incomplete by a failed write is deleted
    // too.
    m_paths << path;
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // The close comes first in the condition, so the descriptor is released even after a short
    // write.
    return ::close(fd) == 0 && whole;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

bool writeScript(const QString& path, const QByteArray& text)
{
    if (!writeFile(path, text))
        return false;
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner |
                                           QFile::ExeGroup | QFile::ExeOther);
}

// The process number in the temporary names keeps two runs at once from writing into the same
// file. "argv" is in place before "cwd", so whoever has waited for "cwd" can read both.
const QByteArray kRecorderScript = "#!/bin/sh\n"
                                   "d=$(dirname \"$0\")\n"
                                   "printf '%s\\0' \"$@\" > \"$d/argv.$$\"\n"
                                   "mv -f \"$d/argv.$$\" \"$d/argv\"\n"
                                   "pwd > \"$d/cwd.$$\"\n"
                                   "mv -f \"$d/cwd.$$\" \"$d/cwd\"\n"
                                   "exit 3\n";

QStringList readArgs(const QString& path)
{
    QByteArray bytes = readFile(path);
    if (bytes.isEmpty())
        return {};
    // The last NUL ends an argument and separates nothing: "a\0b\0" would otherwise split into
    // "a", "b" and an empty third part.
    bytes.chop(1);
    QStringList out;
    for (const QByteArray& part : bytes.split('\0'))
        out << QString::fromUtf8(part);
    return out;
}

void useOwnFolders(const QString& base)
{
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},      {"XDG_STATE_HOME", "state"},
        {"XDG_CACHE_HOME", "cache"},   {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"}};
    for (const auto& [variable, name] : folders) {
        const QString path = base + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void giveEachTestItsOwnFolders(const QString& base)
{
    // The test start event comes before the fixture is built, so fixture members already see the
    // new folders. The listener list owns the appended object and deletes it.
    class OwnFolders : public ::testing::EmptyTestEventListener
    {
    public:
        explicit OwnFolders(const QString& base) : m_base(base) {}
        void OnTestStart(const ::testing::TestInfo&) override
        {
            useOwnFolders(m_base + QStringLiteral("/test-") + QString::number(++m_count));
        }

    private:
        QString m_base;
        int m_count = 0;
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new OwnFolders(base));
}

QByteArray readRecord(const QString& path)
{
    const QDeadlineTimer deadline(30000);
    // Events are handled in slices of up to 20 ms, so timers and process signals of the test still
    // run during the wait.
    while (!QFileInfo::exists(path) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return readFile(path);
}

QString binaryFolder()
{
    return QStringLiteral(QUILLON_BIN_DIR);
}

QString libraryFolder()
{
    return QStringLiteral(QUILLON_LIB_DIR);
}

} // namespace quillon::test
