#include "browser/favorites.h"
#include "platform/unzip_fixture.h"
#include "sessions/launch_standins.h"
#include "sessions/patch_journal.h"
#include "support/fault_injection.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <optional>
#include <utility>

// Launches of one image in two programs, a program killed during a run, and the journal that
// cannot be written, driven through the Launch command.
namespace quillon::sessions::test {
namespace {

using quillon::test::readFile;
using quillon::test::writeFile;

const QString kPatchError = QStringLiteral("Error in dynamic patch. Please, create it again");
const QByteArray kPatch = "300|PATCHED|???????";
const QString kMessageBreak = QStringLiteral("\n--\n");

QByteArray patchedAt300(const QByteArray& image)
{
    return image.mid(299, 7);
}

// The fixture of a launch in another program: it keeps its settings to itself but shares the
// journal folder of the program that started it (QUILLON_CHILD_STATE).
class LaunchChild : public LaunchFixture
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsEmpty("QUILLON_CHILD_STATE"))
            qputenv("XDG_STATE_HOME", qgetenv("QUILLON_CHILD_STATE"));
        LaunchFixture::SetUp();
    }
    void TearDown() override
    {
        // What it told the user, renamed into place whole.
        const QString file = qEnvironmentVariable("QUILLON_CHILD_MESSAGES");
        if (!file.isEmpty()) {
            writeFile(file + ".part", dialogs.messageTexts().join(kMessageBreak).toUtf8());
            QFile::rename(file + ".part", file);
        }
        LaunchFixture::TearDown();
    }
};

// Launches the entry named by the environment on the GenEm pane (or runs the favorite it names),
// with its patches when given, writes its log folder into the ready file once the emulator runs,
// and ends when the emulator is released (or when it is killed). Without a location it only
// starts, as a program does.
TEST_F(LaunchChild, DISABLED_LaunchesAndWaits)
{
    const QString location = qEnvironmentVariable("QUILLON_CHILD_LOCATION");
    const QString favorite = qEnvironmentVariable("QUILLON_CHILD_FAVORITE");
    if (location.isEmpty() && favorite.isEmpty())
        return;
    const QString entry = qEnvironmentVariable("QUILLON_CHILD_ENTRY");
    const QByteArray patches = qgetenv("QUILLON_CHILD_PATCH");
    if (!qEnvironmentVariableIsEmpty("QUILLON_CHILD_TEMP"))
        services::SaveSetting(kSectionSettings, "temp", qEnvironmentVariable("QUILLON_CHILD_TEMP"));
    int n = 0;
    for (const QByteArray& patch : patches.split(' ')) {
        if (!patch.isEmpty())
            storePatch(QStringLiteral("%1|p%2").arg(entry).arg(++n), patch);
    }
    qputenv("STANDIN_WAIT", qgetenv("QUILLON_CHILD_WAIT"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!QFileInfo::exists(log.file("genem.exe/argv")))
            return;
        poll.stop();
        const QString ready = qEnvironmentVariable("QUILLON_CHILD_READY");
        writeFile(ready + ".part", log.path().toUtf8());
        QFile::rename(ready + ".part", ready);
    });
    poll.start(10);
    if (favorite.isEmpty()) {
        select(location, entry, !patches.isEmpty());
        sequence->CmdLaunch_Click();
        return;
    }
    services::SaveSetting(browser::kFavoriteSection, "fav", favorite);
    browser::Favorites favorites(*window);
    favorites.RefreshFavoritesMenu();
    dialogs.messages.clear();
    favorites.mnu_fav_Click(0);
}

class OtherProgram
{
public:
    struct Options
    {
        QString location;
        QString entry;
        QByteArray patches; // stored values, separated by blanks
        QString temp;
        QString favorite;
        bool waits = true;
        std::optional<quillon::test::Fault> fault;
    };
    // It shares this program's journal folder.
    explicit OtherProgram(const Options& o)
    {
        m_ready = m_dir.file("ready");
        m_messages = m_dir.file("messages");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLON_CHILD_LOCATION", o.location);
        env.insert("QUILLON_CHILD_ENTRY", o.entry);
        env.insert("QUILLON_CHILD_PATCH", QString::fromLatin1(o.patches));
        env.insert("QUILLON_CHILD_TEMP", o.temp);
        env.insert("QUILLON_CHILD_FAVORITE", o.favorite);
        env.insert("QUILLON_CHILD_WAIT", o.waits ? "genem.exe" : "");
        env.insert("QUILLON_CHILD_READY", m_ready);
        env.insert("QUILLON_CHILD_MESSAGES", m_messages);
        env.insert("QUILLON_CHILD_STATE", qEnvironmentVariable("XDG_STATE_HOME"));
        if (o.fault)
            quillon::test::addFault(env, *o.fault, m_dir.file("fired"));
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
        if (!m_log.isEmpty())
            writeFile(m_log + "/go", "go");
        return m_process.waitForFinished(30000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    // Ended by itself (its emulator does not wait, or the fault killed it).
    bool ended() { return m_process.waitForFinished(30000); }
    bool killedByFault() const { return m_process.exitStatus() == QProcess::CrashExit; }
    bool faultFired() const { return QFileInfo::exists(m_dir.file("fired")); }
    // What it told the user.
    QStringList messages() const
    {
        const QString text = QString::fromUtf8(readFile(m_messages));
        return text.isEmpty() ? QStringList() : text.split(kMessageBreak);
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
    QString m_messages;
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
            other = std::make_unique<OtherProgram>(
                OtherProgram::Options{roms.path(), "game.bin", kPatch, {}, {}, true, {}});
            ASSERT_TRUE(other->waitUntilRunning());
            EXPECT_EQ(patchedAt300(readFile(path)), "PATCHED");
        }
        QByteArray whileThisRuns;
        QTimer::singleShot(50, [&] {
            if (order == ThisEndsFirst) {
                other = std::make_unique<OtherProgram>(
                    OtherProgram::Options{roms.path(), "game.bin", kPatch, {}, {}, true, {}});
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
        PatchJournal::recoverLeftBehind(); // the killed launch's lock file
        EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
        QFile::remove(log.file("go"));
    }
}

// A ZIP launch from the list or from a favorite records its private folder before the emulator
// starts: killed during the run, the next start deletes the copy and the folder.
TEST_F(LaunchJournalTest, KilledZipLaunchLeavesNothingAfterTheNextStart)
{
    const QString zip =
        roms.write("set.zip", quillon::test::makeZip({{"game.bin", romImage(0x4000)}}));
    temp.write("mine.bin", "the user's own file");
    for (const bool fromFavorite : {false, true}) {
        SCOPED_TRACE(fromFavorite ? "favorite" : "list");
        OtherProgram::Options o;
        o.temp = temp.path();
        if (fromFavorite)
            o.favorite = zip + "//game.bin";
        else
            o.location = zip, o.entry = "game.bin";
        {
            OtherProgram other(o);
            ASSERT_TRUE(other.waitUntilRunning());
            const QStringList during =
                QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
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
}

// A kill at each step of a ZIP launch that touches the temporary or the journal folder: the
// next start leaves neither a private folder (empty or with a partial copy) nor any file in the
// journal folder.
TEST_F(LaunchJournalTest, ZipLaunchKilledAtAnyStepLeavesNothingAfterTheNextStart)
{
    const QString zip =
        roms.write("set.zip", quillon::test::makeZip({{"game.bin", romImage(0x8000)}}));
    temp.write("mine.bin", "the user's own file");
    QDir().mkpath(PatchJournal::folder());
    int kills = 0;
    for (const QString& part : {temp.path() + "/", PatchJournal::folder()}) {
        for (const char* call :
             {"mkdir", "open", "write", "flock", "fsync", "rename", "unlink", "rmdir"}) {
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(
                    QStringLiteral("%1 %2 in %3").arg(call).arg(nth).arg(part).toStdString());
                OtherProgram other({zip,
                                    "game.bin",
                                    "",
                                    temp.path(),
                                    {},
                                    false,
                                    quillon::test::Fault{call, nth, "KILL", part}});
                ASSERT_TRUE(other.ended());
                if (!other.faultFired())
                    break;
                ++kills;
                PatchJournal::recoverLeftBehind();
                EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                          QStringList{"mine.bin"});
                EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
                if (HasFailure())
                    return;
            }
        }
    }
    EXPECT_GT(kills, 10);
}

TEST_F(LaunchJournalTest, JournalThatCannotBeWrittenRunsNothing)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    storePatch("game.bin|p", kPatch);
    // A file where the journal folder should be.
    QDir(PatchJournal::folder()).removeRecursively();
    QDir().mkpath(QFileInfo(PatchJournal::folder()).path());
    ASSERT_TRUE(writeFile(PatchJournal::folder(), "in the way"));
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

// A patch that cannot be written or synced, or a journal that cannot be saved, stops the launch
// with its message, and the image is as it was.
TEST_F(LaunchJournalTest, PatchThatCannotBeWrittenStopsTheLaunchAndIsUndone)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    const QString written = patchWriteMessage(path, "Input/output error", true);
    struct Case
    {
        const char* call;
        int nth;
        QString pathPart;
        QString message;
    } cases[] = {
        {"pwrite", 1, path, written},
        {"pwrite", 2, path, written}, // the first patch is in
        {"fsync", 1, path, written},
        {"rename", 1, PatchJournal::folder() + "/image-",
         "Error saving the dynamic patch journal in '" + PatchJournal::folder() +
             "'! The ROM was not changed and the emulator was not started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.call).arg(c.nth).toStdString());
        OtherProgram other({roms.path(),
                            "game.bin",
                            "300|PATCHED|??????? 1000|MORE|????",
                            {},
                            {},
                            false,
                            quillon::test::Fault{c.call, c.nth, "EIO", c.pathPart}});
        ASSERT_TRUE(other.ended());
        EXPECT_TRUE(other.faultFired());
        EXPECT_EQ(other.messages(), QStringList{c.message});
        EXPECT_EQ(readFile(path), image);
        EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
    }
}

// A restore that fails is told, naming the file and what it keeps; the journal stays, and the
// next start gives the bytes back.
TEST_F(LaunchJournalTest, RestoreThatFailsIsToldAndTheNextStartGivesBack)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    const QList<AppliedPatch> both = {{300, "PATCHED", image.mid(299, 7)},
                                      {1000, "MORE", image.mid(999, 4)}};
    // The first write back (the last patch first), and the sync after the writes back.
    for (const auto& [call, nth] : {std::pair{"pwrite", 3}, std::pair{"fsync", 2}}) {
        SCOPED_TRACE(call);
        OtherProgram other({roms.path(),
                            "game.bin",
                            "300|PATCHED|??????? 1000|MORE|????",
                            {},
                            {},
                            false,
                            quillon::test::Fault{call, nth, "EIO", path}});
        ASSERT_TRUE(other.ended());
        EXPECT_TRUE(other.faultFired());
        EXPECT_EQ(other.messages(),
                  QStringList{keptPatchesMessage(path, "Input/output error", both)});
        EXPECT_FALSE(journals().isEmpty());
        PatchJournal::recoverLeftBehind();
        EXPECT_EQ(readFile(path), image);
        EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
}

// A journal that cannot be opened at start is kept, and told; a later start settles it.
TEST_F(LaunchJournalTest, JournalThatCannotBeOpenedAtStartIsKept)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    {
        PatchJournal dead;
        ASSERT_TRUE(dead.applyPatches(path, {{300, "PATCHED", "???????"}}));
    } // as a program that died
    const QString journal = PatchJournal::folder() + "/" +
                            QDir(PatchJournal::folder()).entryList({"image-*.journal"}).value(0);
    // Its lock file is opened first, then the journal.
    OtherProgram start(
        {{}, {}, {}, {}, {}, false, quillon::test::Fault{"open", 2, "EMFILE", "/journal/image-"}});
    ASSERT_TRUE(start.ended());
    EXPECT_TRUE(start.faultFired());
    EXPECT_EQ(start.messages(),
              QStringList{unreadableJournalMessage(journal, "Too many open files")});
    EXPECT_TRUE(QFileInfo::exists(journal));
    EXPECT_EQ(patchedAt300(readFile(path)), "PATCHED");
    EXPECT_EQ(PatchJournal::recoverLeftBehind().restoredImages, QStringList{path});
    EXPECT_EQ(readFile(path), image);
    EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
}

// The emulator replaces the image or renames it while it runs: the bytes go back to the file
// that was patched, and the file now at the name is left as it is.
TEST_F(LaunchJournalTest, ImageReplacedOrRenamedDuringTheRunGetsNothingWrong)
{
    const QByteArray image = romImage(0x4000, 3);
    const QByteArray other = romImage(0x4000, 9);
    writeFile(temp.file("new.bin"), other);
    writeFile(temp.file("small.bin"), other.left(512));
    const QString path = roms.file("game.bin");
    struct Case
    {
        const char* name;
        QString doing; // a shell line the emulator runs
        QString check;
        QByteArray after;
    } cases[] = {
        {"replaced",
         QStringLiteral("cp '%1' '%2.tmp' && mv '%2.tmp' '%2'").arg(temp.file("new.bin"), path),
         path, other},
        {"overwritten in place", QStringLiteral("cp '%1' '%2'").arg(temp.file("new.bin"), path),
         path, other},
        {"cut to 512 bytes", QStringLiteral("cp '%1' '%2'").arg(temp.file("small.bin"), path), path,
         other.left(512)},
        {"renamed", QStringLiteral("mv '%1' '%2'").arg(path, roms.file("renamed.bin")),
         roms.file("renamed.bin"), image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(roms.file("renamed.bin"));
        writeFile(path, image);
        quillon::test::writeScript(emuFolder("Genem") + "/genem.exe",
                                   "#!/bin/sh\n" + c.doing.toLocal8Bit() + "\n");
        storePatch("game.bin|a", "300|AAAAAAA|???????");
        storePatch("game.bin|b", "1000|BBBB|????");
        select(roms.path(), "game.bin", true);
        sequence->CmdLaunch_Click();
        EXPECT_EQ(readFile(c.check), c.after);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
        EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();
        clearPatches();
    }
}

// Two names that differ only in bytes that are not UTF-8 are one text: the launch refuses it
// rather than run the other file, from the list and from a favorite.
TEST_F(LaunchJournalTest, NameThatTextCannotHoldIsRefused)
{
    const QByteArray image = romImage(0x4000);
    const QByteArray folder = QFile::encodeName(roms.path());
    writeFile(QFile::decodeName(folder + "/game\xff.bin"), image);
    const QString twin = roms.write(QStringLiteral("game\uFFFD.bin"), image);
    storePatch(QStringLiteral("game\uFFFD.bin|p"), kPatch);
    ASSERT_TRUE(QFileInfo::exists(twin));

    select(roms.path(), QStringLiteral("game\uFFFD.bin"), true);
    sequence->CmdLaunch_Click();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Error in long file name! Please, rename this ROM!"});

    dialogs.messages.clear();
    services::SaveSetting(browser::kFavoriteSection, "fav", twin);
    browser::Favorites favorites(*window);
    favorites.RefreshFavoritesMenu();
    favorites.openAndLaunchRom = [this](const QString& p) { sequence->OpenAndLaunchRom(p); };
    favorites.mnu_fav_Click(0);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Error in long file name! Please, rename this ROM!"});
    EXPECT_TRUE(QDir(log.path()).isEmpty());
    EXPECT_EQ(readFile(twin), image);
    services::DeleteSetting(browser::kFavoriteSection, "fav");
}

} // namespace
} // namespace quillon::sessions::test
