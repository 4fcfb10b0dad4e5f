#include "platform/registry.h"
#include "platform/unzip_fixture.h"
#include "sessions/launch_standins.h"
#include "sessions/patch_journal.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

// Launches of one image in two programs, a program killed during a run, and the journal that
// cannot be written, driven through the Launch command.
namespace quillon::sessions::test {
namespace {

using quillon::test::readFile;
using quillon::test::writeFile;

const QString kPatchError = QStringLiteral("Error in dynamic patch. Please, create it again");
const QByteArray kPatch = "300|PATCHED|???????";

QByteArray patchedAt300(const QByteArray& image)
{
    return image.mid(299, 7);
}

// The fixture of a launch in another program: it keeps its settings to itself but shares the
// journal folder of the configuration folder in QUILLON_CHILD_JOURNAL_HOME.
class LaunchChild : public LaunchFixture
{
protected:
    void SetUp() override
    {
        const QString home = qEnvironmentVariable("QUILLON_CHILD_JOURNAL_HOME");
        if (!home.isEmpty())
            platform::Registry::useFile(home + "/quillon/child-registry.sqlite3");
        LaunchFixture::SetUp();
    }
    void TearDown() override
    {
        LaunchFixture::TearDown();
        platform::Registry::useDefaultFile();
    }
};

// Launches the entry named by the environment on the GenEm pane, with its patch when one is
// given, writes its log folder into the ready file once the emulator runs, and ends when the
// emulator is released (or when it is killed).
TEST_F(LaunchChild, DISABLED_LaunchesAndWaits)
{
    const QString location = qEnvironmentVariable("QUILLON_CHILD_LOCATION");
    if (location.isEmpty())
        GTEST_SKIP();
    const QString entry = qEnvironmentVariable("QUILLON_CHILD_ENTRY");
    const QByteArray patch = qgetenv("QUILLON_CHILD_PATCH");
    if (!qEnvironmentVariableIsEmpty("QUILLON_CHILD_TEMP"))
        services::SaveSetting(kSectionSettings, "temp", qEnvironmentVariable("QUILLON_CHILD_TEMP"));
    if (!patch.isEmpty())
        storePatch(entry + "|p", patch);
    qputenv("STANDIN_WAIT", "genem.exe");
    select(location, entry, !patch.isEmpty());
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!QFileInfo::exists(log.file("genem.exe/argv")))
            return;
        poll.stop();
        // Renamed into place, so the reader never sees it half written.
        const QString ready = qEnvironmentVariable("QUILLON_CHILD_READY");
        writeFile(ready + ".part", log.path().toUtf8());
        QFile::rename(ready + ".part", ready);
    });
    poll.start(10);
    sequence->CmdLaunch_Click();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
}

class OtherProgram
{
public:
    // It shares this program's journal folder.
    OtherProgram(const QString& location, const QString& entry, const QByteArray& patch,
                 const QString& temp = {})
    {
        m_ready = m_dir.file("ready");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLON_CHILD_LOCATION", location);
        env.insert("QUILLON_CHILD_ENTRY", entry);
        env.insert("QUILLON_CHILD_PATCH", QString::fromLatin1(patch));
        env.insert("QUILLON_CHILD_TEMP", temp);
        env.insert("QUILLON_CHILD_READY", m_ready);
        env.insert("QUILLON_CHILD_JOURNAL_HOME", qEnvironmentVariable("XDG_CONFIG_HOME"));
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {"--gtest_also_run_disabled_tests",
                         "--gtest_filter=LaunchChild.DISABLED_LaunchesAndWaits"});
    }
    ~OtherProgram() { kill(); }

    bool waitUntilRunning()
    {
        for (int i = 0; i < 1500 && m_log.isEmpty(); ++i) {
            QTest::qWait(10);
            m_log = QString::fromUtf8(readFile(m_ready));
        }
        return !m_log.isEmpty();
    }
    // Its emulator ends, and so does its launch.
    bool finish()
    {
        writeFile(m_log + "/go", "go");
        return m_process.waitForFinished(30000) && m_process.exitCode() == 0;
    }
    // SIGKILL: no clean-up of any kind runs. Its emulator is let go too.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        if (!m_log.isEmpty())
            writeFile(m_log + "/go", "go");
    }

private:
    TempFolder m_dir;
    QString m_ready;
    QString m_log;
    QProcess m_process;
};

using LaunchJournalTest = LaunchFixture;

// The same patched image launched here and in another program, in every order of ending; the
// other program's launch killed is counted as ended.
TEST_F(LaunchJournalTest, TwoProgramsLaunchingOneImageLeaveItUnchanged)
{
    enum Order { OtherEndsFirst, ThisEndsFirst, OtherKilled };
    for (const Order order : {OtherEndsFirst, ThisEndsFirst, OtherKilled}) {
        SCOPED_TRACE(order);
        const QByteArray image = romImage(0x4000, 7);
        const QString path = roms.write("game.bin", image);
        storePatch("game.bin|p", kPatch);
        qputenv("STANDIN_WAIT", "genem.exe");
        select(roms.path(), "game.bin", true);

        std::unique_ptr<OtherProgram> other;
        if (order != ThisEndsFirst) {
            other = std::make_unique<OtherProgram>(roms.path(), "game.bin", kPatch);
            ASSERT_TRUE(other->waitUntilRunning());
            EXPECT_EQ(patchedAt300(readFile(path)), "PATCHED");
        }
        QByteArray whileThisRuns;
        QTimer::singleShot(50, [&] {
            if (order == ThisEndsFirst) {
                other = std::make_unique<OtherProgram>(roms.path(), "game.bin", kPatch);
                EXPECT_TRUE(other->waitUntilRunning());
            } else if (order == OtherEndsFirst) {
                EXPECT_TRUE(other->finish());
            } else {
                other->kill();
            }
            whileThisRuns = readFile(path);
            releaseWaitingEmulator();
        });
        sequence->CmdLaunch_Click();
        EXPECT_EQ(patchedAt300(imageSeenBy("genem.exe")), "PATCHED");
        EXPECT_EQ(patchedAt300(whileThisRuns), "PATCHED");
        if (order == ThisEndsFirst) {
            // The other program still runs on the patched image.
            EXPECT_EQ(patchedAt300(readFile(path)), "PATCHED");
            EXPECT_TRUE(other->finish());
        }
        EXPECT_EQ(readFile(path), image);
        other.reset();
        PatchJournal::recoverLeftBehind(); // the killed launch's record
        EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
        QFile::remove(log.file("go"));
    }
}

TEST_F(LaunchJournalTest, KilledZipLaunchLeavesNothingAfterTheNextStart)
{
    const QString zip =
        roms.write("set.zip", quillon::test::makeZip({{"game.bin", romImage(0x4000)}}));
    temp.write("mine.bin", "the user's own file");
    {
        OtherProgram other(zip, "game.bin", "", temp.path());
        ASSERT_TRUE(other.waitUntilRunning());
        const QStringList during = QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(during.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(temp.file(during[0] + "/game.bin")));
        other.kill();
    }
    // The next start.
    const PatchJournal::RecoveryReport report = PatchJournal::recoverLeftBehind();
    EXPECT_EQ(report.deletedFolders.size(), 1);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"mine.bin"});
    EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
}

TEST_F(LaunchJournalTest, JournalThatCannotBeWrittenRunsNothing)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    storePatch("game.bin|p", kPatch);
    // A file where the journal folder should be.
    QDir(PatchJournal::folder()).removeRecursively();
    writeFile(PatchJournal::folder(), "in the way");
    select(roms.path(), "game.bin", true);
    sequence->CmdLaunch_Click();
    QFile::remove(PatchJournal::folder());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.lastMessage().startsWith("Error saving the dynamic patch journal in '"))
        << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(dialogs.lastMessage().endsWith(
        "'! The ROM was not changed and the emulator was not started."));
    EXPECT_TRUE(argvOf("genem.exe").isEmpty());
    EXPECT_EQ(readFile(path), image);
}

TEST_F(LaunchJournalTest, StoredPatchNearTheTopOfThePositionRangeIsSkipped)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    storePatch("game.bin|good", kPatch);
    // Its end lies past 2^63: the size check must not add first.
    storePatch("game.bin|top",
               "9223372036854775797|" + QByteArray(16, 'X') + "|" + QByteArray(16, '?'));
    select(roms.path(), "game.bin", true);
    sequence->CmdLaunch_Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{kPatchError});
    EXPECT_EQ(patchedAt300(imageSeenBy("genem.exe")), "PATCHED");
    EXPECT_EQ(readFile(path), image);
    EXPECT_TRUE(journals().isEmpty());
}

TEST_F(LaunchJournalTest, StartUpSkipsAJournalEntryThatCannotFitWithItsMessage)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    {
        PatchJournal dead;
        ASSERT_TRUE(dead.open());
        ASSERT_TRUE(dead.applyPatches(path, {{2, "AB", "??"}, {300, "PATCHED", "???????"}}));
    } // as a program that died
    const QStringList names = QDir(PatchJournal::folder()).entryList({"image-*.journal"});
    ASSERT_EQ(names.size(), 1);
    const QString journal = PatchJournal::folder() + "/" + names[0];
    QByteArray bytes = readFile(journal);
    // An entry is its position (8 bytes, most significant first), then the written and the
    // before bytes, each after its length (4 bytes). Position 2 becomes 2^63 - 2.
    const qsizetype at = bytes.indexOf(QByteArray::fromHex("000000000000000200000002") + "AB");
    ASSERT_GE(at, 0);
    bytes.replace(at, 8, QByteArray::fromHex("7ffffffffffffffe"));
    writeFile(journal, bytes);

    attachLaunch(*window, *sessions); // what a start does
    EXPECT_EQ(dialogs.messageTexts(), QStringList{kPatchError});
    QByteArray expected = image;
    expected.replace(1, 2, "AB"); // the skipped entry's bytes stay as they are
    EXPECT_EQ(readFile(path), expected);
    EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
}

TEST_F(LaunchJournalTest, LaunchNestedOnTheSameImageLeavesItPatchedForTheOuterOne)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    storePatch("game.bin|p", kPatch);
    qputenv("STANDIN_WAIT", "genem.exe");
    select(roms.path(), "game.bin", true);
    QByteArray afterNested;
    QTimer::singleShot(50, [&] {
        select(roms.path(), "game.bin", true);
        showPane(KGenPane);
        emit sessions->panes.CmdLaunch->Click();
        afterNested = readFile(path);
        releaseWaitingEmulator();
    });
    sequence->CmdLaunch_Click();
    EXPECT_EQ(patchedAt300(imageSeenBy("kgen.exe")), "PATCHED");
    EXPECT_EQ(patchedAt300(afterNested), "PATCHED");
    EXPECT_EQ(readFile(path), image);
    EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
}

// A name with a control character would reach the emulator cut at it, and the rest would land
// in gen.ini as lines of their own.
TEST_F(LaunchJournalTest, NameWithAControlCharacterRunsNothing)
{
    const QByteArray image = romImage(0x4000);
    struct Case
    {
        Pane pane;
        bool genNew;
        const char* file;
        const char* name;
    } cases[] = {
        {GenEmPane, false, "genem.exe", "g\r\n-savedir x.bin"},
        {GenEmPane, true, "gennew.exe", "tab\there.bin"},
        {KGenPane, false, "kgen.exe", "g\r\n-S.bin"},
        {GenecystPane, false, "genecyst.exe", "g\r\n-savedir x.bin"},
        {GenecystPane, false, "genecyst.exe", "del\x7f.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromLatin1(c.name);
        const QString path = roms.write(name, image);
        storePatch(name + "|p", kPatch);
        select(roms.path(), name, true);
        showPane(c.pane);
        sessions->panes.chknew->setCheckState(c.genNew ? Qt::Checked : Qt::Unchecked);
        sequence->CmdLaunch_Click();
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{"Error in long file name! Please, rename this ROM!"});
        EXPECT_TRUE(QDir(log.path()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(emuFolder("Genecyst") + "/gen.ini"));
        EXPECT_EQ(readFile(path), image);
        QFile::remove(path);
        clearPatches();
    }
}

} // namespace
} // namespace quillon::sessions::test
