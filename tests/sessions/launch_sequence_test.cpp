#include "sessions/launch_sequence.h"

#include "cart/image_builders.h"
#include "cart/rom_layout.h"
#include "platform/unzip_fixture.h"
#include "sessions/launch_standins.h"
#include "sessions/patch_journal.h"

#include <QTest>
#include <QTimer>

#include <functional>

namespace quillon::sessions::test {
namespace {

using quillon::test::readFile;
using quillon::test::smdImage;
using quillon::test::writeFile;

// Told once for each stored patch that is refused, so a test can count refusals by the number of
// copies.
const QString kPatchError = QStringLiteral("Error in dynamic patch. Please, create it again");

// A header and one block of a single repeated byte; the byte tells one volume of a set from
// another.
QByteArray laterVolume(char fill)
{
    return cart::MakeSmdHeader(1, false) + QByteArray(cart::kSmdBlockSize, fill);
}

using LaunchSequenceTest = LaunchFixture;

// The GenEm pane starts one of two programs, chosen by the chknew box. Each program must run in
// its own folder and get the untouched image, since no patch is stored here.
TEST_F(LaunchSequenceTest, EachPaneGetsItsArgvAndFolder)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    struct Case
    {
        Pane pane;
        bool genNew;
        const char* file;
        const char* key;
        // The order counts: KGen takes its option after the path, while Genecyst has the path
        // between two options.
        QStringList argv;
    } cases[] = {
        {GenEmPane, false, "genem.exe", "Genem", {path}},
        {GenEmPane, true, "gennew.exe", "Genemnew", {path}},
        {KGenPane, false, "kgen.exe", "KGen", {path, "-F1"}},
        {GenecystPane, false, "genecyst.exe", "Genecyst", {"-run", path, "-hidegui"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        select(roms.path(), "game.bin");
        showPane(c.pane);
        // Set in every case, because the tick of the gennew.exe case would otherwise stay on the
        // pane.
        sessions->panes.chknew->setCheckState(c.genNew ? Qt::Checked : Qt::Unchecked);
        sequence->CmdLaunch_Click();
        EXPECT_EQ(argvOf(c.file), c.argv);
        EXPECT_EQ(cwdOf(c.file), emuFolder(c.key));
        EXPECT_EQ(imageSeenBy(c.file), image);
    }
    EXPECT_EQ(readFile(path), image);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(sequence->pendingLaunches(), 0);
}

// The name has what a shell or a careless split would act on: a leading dash, blanks, both kinds
// of quotes, a semicolon and a command substitution. If a shell ever saw it, touch would create a
// file named pwned in the working folder, so both likely folders are checked for it.
TEST_F(LaunchSequenceTest, AnyFileNameArrivesAsOneArgumentWithoutAShell)
{
    const QString name = QStringLiteral("-a \"b\" c;$(touch pwned) 'd'.bin");
    const QString path = roms.write(name, romImage(0x4000));
    select(roms.path(), name);
    sequence->CmdLaunch_Click();
    EXPECT_EQ(argvOf("genem.exe"), QStringList{path});
    EXPECT_FALSE(QFileInfo::exists(emuFolder("Genem") + "/pwned"));
    EXPECT_FALSE(QFileInfo::exists(roms.file("pwned")));
}

TEST_F(LaunchSequenceTest, NothingSelectedOnlyAsks)
{
    roms.write("game.bin", romImage(0x4000));
    window->setDiret(roms.path());
    // Qt keeps the current row apart from the selection, so both are taken away.
    window->List1->setCurrentRow(-1);
    window->List1->clearSelection();
    sequence->CmdLaunch_Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Please, select a ROM"});
    EXPECT_TRUE(argvOf("genem.exe").isEmpty());
}

// Whether a launch is allowed depends on the image and the pane together: the same split.1 is
// refused on GenEm and runs on the two others, and game.md is the reverse case for KGen and GenEm.
// A later volume is refused even on a pane that runs split sets.
TEST_F(LaunchSequenceTest, TypeRulesTieImagesToPanes)
{
    const QByteArray plain = romImage(0x4000);
    roms.write("split.1", smdImage(plain, true));
    roms.write("split.2", laterVolume('x'));
    roms.write("game.md", quillon::test::mdImage(plain));
    struct Case
    {
        const char* entry;
        Pane pane;
        const char* message; // nullptr: it runs
        const char* file;
    } cases[] = {
        {"split.1", GenEmPane, "You can only run splitted ROMs with KGen or Genecyst", nullptr},
        {"split.1", KGenPane, nullptr, "kgen.exe"},
        {"split.1", GenecystPane, nullptr, "genecyst.exe"},
        {"game.md", KGenPane, "You can only run MDs with GenEm", nullptr},
        {"game.md", GenEmPane, nullptr, "genem.exe"},
        {"split.2", KGenPane, "You need to run a splitted rom by its first volume!", nullptr},
    };
    window->mnu_showsub_Click(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " on pane " + std::to_string(c.pane));
        // The log folder is emptied for each case. Otherwise the kgen.exe log of the second case
        // would still be there when split.2 has to prove that nothing ran.
        QDir(log.path()).removeRecursively();
        QDir().mkpath(log.path());
        dialogs.messages.clear();
        select(roms.path(), c.entry);
        showPane(c.pane);
        sequence->CmdLaunch_Click();
        if (c.message) {
            EXPECT_EQ(dialogs.messageTexts(), QStringList{c.message});
            EXPECT_TRUE(QDir(log.path()).isEmpty());
        } else {
            EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
            EXPECT_FALSE(argvOf(c.file).isEmpty());
        }
    }
}

// Stand-ins for the desktop's tools: plain text has an editor, and xdg-open records its file.
class DesktopStandIns
{
public:
    DesktopStandIns() : m_oldPath(qgetenv("PATH"))
    {
        // Answers a query for the default program: a third argument of text/plain gives
        // editor.desktop, any other type gives no output but still succeeds.
        quillon::test::writeScript(m_dir.file("xdg-mime"),
                                   "#!/bin/sh\n[ \"$3\" = text/plain ] && echo editor.desktop\n"
                                   "exit 0\n");
        // Copies its argument beside the script itself, where opened() looks for it. The double
        // dash keeps a name that starts with a dash from being read as an option.
        quillon::test::writeScript(m_dir.file("xdg-open"),
                                   "#!/bin/sh\ncp -- \"$1\" \"$(dirname \"$0\")/opened\"\n");
        qputenv("PATH", (m_dir.path() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    }
    // The destructor body runs before the members are destroyed, so PATH stops naming the folder
    // before m_dir goes.
    ~DesktopStandIns() { qputenv("PATH", m_oldPath); }
    // The opener may still be at work when the launch returns, so this waits for its file, at most
    // 250 times 20 ms, which is 5 seconds.
    QByteArray opened() const
    {
        for (int i = 0; i < 250 && !QFileInfo::exists(m_dir.file("opened")); ++i)
            QTest::qWait(20);
        return m_dir.read("opened");
    }

private:
    TempFolder m_dir;
    QByteArray m_oldPath;
};

TEST_F(LaunchSequenceTest, TextFileGoesToItsProgramAndNothingIsPatched)
{
    DesktopStandIns desktop;
    const QString path = roms.write("notes.txt", "Just some notes.\n");
    storePatch("notes.txt|p", "1|J|x");
    window->mnu_showsub_Click(0);
    select(roms.path(), "notes.txt", true);
    sequence->CmdLaunch_Click();
    EXPECT_EQ(desktop.opened(), "Just some notes.\n");
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(argvOf("genem.exe").isEmpty());
    EXPECT_EQ(readFile(path), "Just some notes.\n");

    // A program is never handed over.
    quillon::test::writeScript(roms.file("tool.txt"), "#!/bin/sh\necho hi\n");
    window->MontaFile();
    select(roms.path(), "tool.txt");
    sequence->CmdLaunch_Click();
    EXPECT_EQ(dialogs.lastMessage(), "Error calling associated program!");
}

// Positions count from 1, so position 513 is offset 512. Patches stored under GAME.BIN apply too,
// as case is ignored, but those of game.bin2 do not.
TEST_F(LaunchSequenceTest, DynamicPatchesHoldDuringTheRunOnly)
{
    QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    // The length is given because a plain C string would end at the zero byte. With the separators
    // inside the new bytes, only equal lengths show where they end: after "1025|" come 7 bytes, 3
    // new, the separator and 3 old.
    const QByteArray tricky("\x00|\x7c", 3); // a zero byte and two separators
    storePatch("game.bin|first", "513|AB|" + image.mid(512, 2));
    storePatch("game.bin|tricky", "1025|" + tricky + "|" + image.mid(1024, 3));
    // Overlaps the first patch by one byte: AB at offset 512, then ZZ at 513, gives AZZ. If each
    // patch keeps the bytes it found, they must go back last patch first; the other way round, the
    // B that this one found would stay at offset 513.
    storePatch("game.bin|overlap", "514|ZZ|??");
    storePatch("GAME.BIN|other case", "2049|Q|?");
    storePatch("game.bin2|x", "1|XX|??");
    storePatch("game.bin|one bar", "1|XX");
    // The image has 16384 bytes, so position 16384 is its last one and the second X would fall
    // outside.
    storePatch("game.bin|past end", "16384|XX|??");
    storePatch("game.bin|zero", "0|X|?");

    QByteArray expected = image;
    expected.replace(512, 2, "AB");
    expected.replace(1024, 3, tricky);
    expected.replace(513, 2, "ZZ");
    expected.replace(2048, 1, "Q");

    select(roms.path(), "game.bin", true);
    sequence->CmdLaunch_Click();
    EXPECT_EQ(imageSeenBy("genem.exe"), expected);
    EXPECT_EQ(readFile(path), image);
    // One message each for the patch without old bytes, the one past the end and the one at
    // position 0; the valid patches still go in.
    EXPECT_EQ(dialogs.messageTexts(), QStringList(3, kPatchError));
    EXPECT_TRUE(journals().isEmpty());
}

// Each case stops the launch at a different point, and the image must be whole, the journal folder
// empty and the emulator not started, whichever point it was.
TEST_F(LaunchSequenceTest, EveryWayOutLeavesTheImageAsItWas)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    storePatch("game.bin|p", "257|XYZ|???");
    // This file exists, so it gets past the check for a missing program and fails only when it is
    // started.
    const QString notAProgram = emus.write("plain.txt", "not a program");
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        QString message;
    } cases[] = {
        {"first run",
         [] {
             for (const char* key : {"Genem", "Genecyst", "KGen"})
                 services::DeleteSetting(kSectionSettings, QLatin1String(key));
         },
         QStringLiteral("This is the first time you run Quillon. Click on Options menu, item "
                        "'Search <emulator's name>' to specify the emulator's directory")},
        {"No to the running emulator", [this] { titles = {QStringLiteral("Genem - running")}; },
         QStringLiteral("An emulator is already running! Are you sure you want to continue?\r\n"
                        "(the system may get too slow)")},
        {"missing program",
         [this] { services::SaveSetting(kSectionSettings, "Genem", emus.file("gone.exe")); },
         QStringLiteral("The emulator couldn't be found. Click on 'Options' menu, 'Directory' "
                        "submenu and 'Search <name of the emulator>' item to find it.")},
        {"program that cannot start",
         [&] { services::SaveSetting(kSectionSettings, "Genem", notAProgram); },
         QStringLiteral("Error running emulator!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases delete or change emulator settings, so each begins with a new set-up of the
        // fixture, and arrange comes after it so that its change is not undone.
        SetUp();
        storePatch("game.bin|p", "257|XYZ|???");
        c.arrange();
        select(roms.path(), "game.bin", true);
        sequence->CmdLaunch_Click();
        EXPECT_EQ(dialogs.lastMessage(), c.message);
        EXPECT_EQ(readFile(path), image);
        EXPECT_TRUE(journals().isEmpty());
        EXPECT_TRUE(argvOf("genem.exe").isEmpty());
        // A title left here would bring up the question about a running emulator in the next case.
        titles.clear();
    }
}

// The volumes go to a private folder inside the temporary one, so the user's own game.1 is neither
// overwritten nor deleted. After each pass that file must be the only entry left.
TEST_F(LaunchSequenceTest, SplitSetInsideAZipIsExtractedRunAndCleanedUp)
{
    const QByteArray first = smdImage(romImage(0x4000), true);
    const QByteArray archive = quillon::test::makeZip({{"game.1", first},
                                                       {"game.2", laterVolume('2')},
                                                       {"game.3", laterVolume('3')},
                                                       {"other.bin", romImage(0x4000)}});
    const QString zip = roms.write("set.zip", archive);
    // A file of the user's of the same name in the temporary folder stays as it is.
    temp.write("game.1", "mine");
    services::SaveSetting(kSectionSettings, "temp", temp.path());

    for (Pane pane : {GenEmPane, KGenPane}) {
        SCOPED_TRACE(pane);
        // TypeRulesTieImagesToPanes shows that GenEm refuses a split image, so messages of the
        // first pass are dropped and only the KGen pass has to end without one.
        dialogs.messages.clear();
        select(zip, "game.1");
        ASSERT_TRUE(window->isZipMode());
        showPane(pane);
        sequence->CmdLaunch_Click();
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"game.1"});
        EXPECT_EQ(temp.read("game.1"), "mine");
    }
    EXPECT_EQ(dialogs.messages.size(), 0u) << dialogs.lastMessage().toStdString();
    const QStringList argv = argvOf("kgen.exe");
    ASSERT_EQ(argv.size(), 2);
    EXPECT_NE(QFileInfo(argv[0]).absolutePath(), temp.path());
    EXPECT_TRUE(argv[0].startsWith(temp.path() + "/"));
    EXPECT_EQ(imageSeenBy("kgen.exe"), first);
    // Extraction brings the later volumes along with the chosen one, but not other.bin, which is
    // no part of the set.
    EXPECT_EQ(besideImageOf("kgen.exe"), (QStringList{"game.1", "game.2", "game.3"}));
}

TEST_F(LaunchSequenceTest, ZipWithoutATemporaryFolderStops)
{
    const QString zip = roms.write("set.zip", quillon::test::makeZip({{"a.bin", "x"}}));
    select(zip, "a.bin");
    sequence->CmdLaunch_Click();
    EXPECT_EQ(dialogs.lastMessage(), "You must set a temporary folder (in 'Options' menu) in "
                                     "order to use ZIP files!");
}

// The encrypted flag makes the extraction fail. The user gets the same message as for a missing
// ROM, and the private folder must not stay behind, even empty.
TEST_F(LaunchSequenceTest, MemberThatCannotBeExtractedIsAMissingRom)
{
    quillon::test::ZipEntry broken{"bad.bin", romImage(0x4000)};
    broken.encrypted = true;
    const QString zip = roms.write("set.zip", quillon::test::makeZip({broken}));
    services::SaveSetting(kSectionSettings, "temp", temp.path());
    select(zip, "bad.bin");
    sequence->CmdLaunch_Click();
    EXPECT_EQ(dialogs.lastMessage(), kRomMissingMessage);
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
    EXPECT_TRUE(argvOf("genem.exe").isEmpty());
}

// The new location holds a file of the same name. A launch that worked out its path again at the
// end would write the old bytes there and leave the real image patched.
TEST_F(LaunchSequenceTest, ChangingTheLocationDuringTheRunLeavesTheRomIntact)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    TempFolder elsewhere;
    elsewhere.write("game.bin", image);
    storePatch("game.bin|p", "300|PATCHED|???????");
    qputenv("STANDIN_WAIT", "genem.exe");
    select(roms.path(), "game.bin", true);

    QByteArray duringRun;
    QTimer::singleShot(50, [&] {
        duringRun = readFile(path);
        window->setDiret(elsewhere.path());
        releaseWaitingEmulator();
    });
    sequence->CmdLaunch_Click();
    // Proves that the timer fired while the patch was in; without it, the checks below could pass
    // on an image that was never changed.
    EXPECT_NE(duringRun, image);
    EXPECT_EQ(readFile(path), image);
    EXPECT_EQ(elsewhere.read("game.bin"), image);
    EXPECT_TRUE(journals().isEmpty());
}

// The nested launch runs from start to end inside the timer callback, because only genem.exe is
// told to wait. Its clean-up must undo b.bin alone and leave a.bin patched for the emulator still
// running on it.
TEST_F(LaunchSequenceTest, NestedLaunchEndsFirstAndBothCleanUp)
{
    const QByteArray a = romImage(0x4000, 1);
    const QByteArray b = romImage(0x4000, 2);
    roms.write("a.bin", a);
    roms.write("b.bin", b);
    storePatch("a.bin|p", "300|AAAA|????");
    storePatch("b.bin|p", "300|BBBB|????");
    qputenv("STANDIN_WAIT", "genem.exe");
    select(roms.path(), "a.bin", true);

    int pendingInside = 0;
    // Used as a probe: a launch asks for the window titles on its way, and the largest count seen
    // then is kept, 2 when the nested launch asks while the outer one is pending. The empty list
    // means that no running emulator is reported.
    sessions->setWindowTitleSource([&] {
        pendingInside = std::max(pendingInside, sequence->pendingLaunches());
        return QStringList();
    });
    QByteArray aDuringNested;
    QTimer::singleShot(50, [&] {
        select(roms.path(), "b.bin", true);
        showPane(KGenPane);
        emit sessions->panes.CmdLaunch->Click();
        aDuringNested = roms.read("a.bin");
        releaseWaitingEmulator();
    });
    sequence->CmdLaunch_Click();

    EXPECT_EQ(pendingInside, 2);
    EXPECT_EQ(aDuringNested.mid(299, 4), "AAAA");
    EXPECT_EQ(imageSeenBy("kgen.exe").mid(299, 4), "BBBB");
    EXPECT_EQ(roms.read("a.bin"), a);
    EXPECT_EQ(roms.read("b.bin"), b);
    EXPECT_EQ(sequence->pendingLaunches(), 0);
    EXPECT_TRUE(journals().isEmpty());
}

// Finishing at shutdown gives the bytes back and removes the journal without waiting for the
// emulator. The launch still counts as pending until its program ends.
TEST_F(LaunchSequenceTest, ShutDownFinishesPendingLaunchesAndLeavesTheEmulatorRunning)
{
    const QByteArray image = romImage(0x4000);
    const QString path = roms.write("game.bin", image);
    storePatch("game.bin|p", "300|PATCH|?????");
    qputenv("STANDIN_WAIT", "genem.exe");
    select(roms.path(), "game.bin", true);

    QByteArray afterFinish;
    // Starts out non-empty so that the check for an empty list fails if the timer never ran.
    QStringList journalsAfterFinish{"not read"};
    bool emulatorStillRuns = false;
    QTimer::singleShot(50, [&] {
        window->hooks.finishPendingLaunches();
        afterFinish = readFile(path);
        journalsAfterFinish = journals();
        emulatorStillRuns = sequence->pendingLaunches() == 1;
        releaseWaitingEmulator();
    });
    sequence->CmdLaunch_Click();
    EXPECT_EQ(afterFinish, image);
    EXPECT_TRUE(journalsAfterFinish.isEmpty());
    EXPECT_TRUE(emulatorStillRuns);
    // The launch ends normally after it was already finished early, and this second ending must
    // not alter the image.
    EXPECT_EQ(readFile(path), image);
}

// With mnu_savcart ticked, the launch stores the box's state under the image's name plus ".snd",
// and the same box adds -nosound to this run.
TEST_F(LaunchSequenceTest, SavesCartridgeOptionsWhenAsked)
{
    roms.write("game.bin", romImage(0x4000));
    select(roms.path(), "game.bin");
    window->mnu_savcart->setChecked(true);
    sessions->panes.Check2->setCheckState(Qt::Checked);
    sequence->CmdLaunch_Click();
    EXPECT_EQ(services::GetSetting(kSectionCartridge, "game.bin.snd"), "1");
    EXPECT_EQ(argvOf("genem.exe"), (QStringList{roms.file("game.bin"), "-nosound"}));
    // Other tests use the name game.bin too, so the stored option is removed.
    services::DeleteSetting(kSectionCartridge, "game.bin.snd");
}

} // namespace
} // namespace quillon::sessions::test
