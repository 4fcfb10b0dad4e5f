#include "platform/file_lock.h"

#include "support/test_env.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>

namespace quillon::platform {
namespace {

using quillon::test::TempFolder;

// Another process that holds an flock on path until it is killed.
class OtherHolder
{
public:
    explicit OtherHolder(const QString& path)
    {
        // The shell's own descriptor holds the lock; it becomes the sleep.
        m_process.start("/bin/sh",
                        {"-c", "exec 9>\"$0\" && flock --exclusive 9 && exec sleep 30", path});
        m_process.waitForStarted();
        for (int i = 0; i < 500 && !FileLock::isHeld(path); ++i)
            QTest::qWait(10);
    }
    ~OtherHolder() { kill(); }
    void kill()
    {
        m_process.kill(); // SIGKILL: the lock goes with the process
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// Only a running holder counts: a lock file's contents, or its being left behind, mean nothing.
TEST(FileLock, TakenAtOnceUnlessARunningProcessHoldsIt)
{
    TempFolder dir;
    const QString path = dir.file("x.lock");
    for (const QByteArray& left :
         {QByteArray(), QByteArray("12345\nquillon\nhost\n"), QByteArray("\xff\xfe garbage")}) {
        quillon::test::writeFile(path, left);
        EXPECT_FALSE(FileLock::isHeld(path));
        FileLock lock;
        ASSERT_TRUE(lock.lock(path));
        EXPECT_TRUE(FileLock::isHeld(path));
        FileLock second;
        EXPECT_FALSE(second.lock(path));
    }

    OtherHolder other(path);
    ASSERT_TRUE(FileLock::isHeld(path));
    FileLock lock;
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(lock.lock(path, 100));
    EXPECT_GE(waited.elapsed(), 100);
    other.kill();
    EXPECT_FALSE(FileLock::isHeld(path));
    EXPECT_TRUE(lock.lock(path));
}

TEST(FileLock, AskingMakesNoFileAndRemovalHandsOnANewOne)
{
    TempFolder dir;
    const QString path = dir.file("x.lock");
    EXPECT_FALSE(FileLock::isHeld(path));
    EXPECT_FALSE(QFileInfo::exists(path));

    // A lock that an earlier release's lock file class holds counts too.
    QLockFile old(dir.file("old.lock"));
    ASSERT_TRUE(old.tryLock(0));
    EXPECT_TRUE(FileLock::isHeld(dir.file("old.lock")));
    old.unlock();

    FileLock first;
    ASSERT_TRUE(first.lock(path));
    first.unlockAndRemove();
    EXPECT_FALSE(QFileInfo::exists(path));
    FileLock next;
    ASSERT_TRUE(next.lock(path));
    EXPECT_TRUE(QFileInfo::exists(path));
}

// An existing file only is never made; a new file only is never one that was there. Either says
// why it was not taken.
TEST(FileLock, ExistingAndNewFormsTakeOnlyTheirFile)
{
    TempFolder dir;
    const QString path = dir.file("x.lock");
    FileLock lock;
    EXPECT_FALSE(lock.lock(path, 0, FileLock::Take::Existing));
    EXPECT_EQ(lock.error(), ENOENT);
    EXPECT_FALSE(QFileInfo::exists(path));

    ASSERT_TRUE(lock.lock(path, 0, FileLock::Take::New));
    EXPECT_TRUE(FileLock::isHeld(path));
    FileLock other;
    EXPECT_FALSE(other.lock(path, 0, FileLock::Take::New));
    EXPECT_EQ(other.error(), EEXIST);
    EXPECT_FALSE(other.lock(path, 0, FileLock::Take::Existing));
    EXPECT_EQ(other.error(), EWOULDBLOCK);
    lock.unlock();
    EXPECT_FALSE(other.lock(path, 0, FileLock::Take::New));
    EXPECT_EQ(other.error(), EEXIST);
    EXPECT_TRUE(other.lock(path, 0, FileLock::Take::Existing));
    EXPECT_TRUE(FileLock::isHeld(path));
}

} // namespace
} // namespace quillon::platform
