/*
 * Tests the main window from start to close: one test runs the built program as a child process,
 * the others work on a window object inside the test. Most of them store settings first, since the
 * window reads them in its load step, then start it, trigger menu items or keys, and compare the
 * list, the captions and the stored values. Dialogs are scripted by the fixture, so answers are
 * queued before the command that asks for them. Tests that replace a hook build the window by
 * hand, because hooks have to be in place before startUp runs.
 */
#include "interface/interface_settings.h"
#include "platform/system_colors.h"
#include "window/launch_fixture.h"

#include "interface/lock_values.h"
#include "platform/close_by_code.h"
#include "platform/process_folder.h"
#include "services/frm_entra_dados.h"
#include "services/frm_pic.h"
#include "services/frm_porcento.h"
#include "services/settings_store.h"
#include "services/zip_access.h"
#include "widgets/tray_icon.h"
#include "window/rom_listing.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace quillon::window::test {

TEST(LaunchWindow, ProgramStartsAndShowsItsWindow)
{
    // Past the first-run notice, which waits for the user.
    services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("Genem"),
                          QStringLiteral("/nonexistent/genem.exe"));
    // A separate process, because this test covers the program's own start and its end by a
    // signal, which an object in the test process can't show.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child run on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(quillon::test::binaryFolder() + QStringLiteral("/quillon"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Still running after a while: it reached the event loop with its window.
    EXPECT_FALSE(program.waitForFinished(1500));
    // SIGTERM ends it through the orderly quit.
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // This key isn't among those the fixture clears, so the test removes it itself.
    services::DeleteSetting(QStringLiteral("Settings"), QStringLiteral("Genem"));
}

TEST_F(LaunchTest, FirstStartShowsAnEmptyUnlockedWindow)
{
    // The fixture has emptied the store, so there is no folder to open, no recent entry and no
    // lock.
    auto window = started();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillon"));
    EXPECT_EQ(window->List1->count(), 0);
    EXPECT_TRUE(window->Diret().isEmpty());
    for (QAction* item : window->mnu_dirs)
        EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(window->isLocked());
    EXPECT_EQ(window->ShownEntry, QString());
}

// ---------------------------------------------------------------- the ROM list

struct ListCase
{
    const char* show;  // "0" all files, "1" rom files
    const char* order; // "0" name, "1" type
    QStringList expected;
};

TEST_F(LaunchTest, ListsTheFolderByFilterAndOrder)
{
    for (const char* name :
         {"b.smd", "a.bin", "c.txt", "d.1", "game.2", "E.BIN", "readme", ".hidden.bin"})
        folder.write(QLatin1String(name), "x");
    // A folder with a ROM extension: it must stay out of the list in both filters, as must the
    // hidden file.
    QDir(folder.path()).mkdir(QStringLiteral("sub.bin"));

    // Names compare without regard to case, so E.BIN comes after d.1. In type order the extensions
    // are sorted first (1, bin, smd) and names within them. The ROM filter takes d.1 but leaves
    // out game.2 and readme, which appear only with all files shown.
    const ListCase cases[] = {
        {"1", "0", {"a.bin", "b.smd", "d.1", "E.BIN"}},
        {"1", "1", {"d.1", "a.bin", "E.BIN", "b.smd"}},
        {"0", "0", {"a.bin", "b.smd", "c.txt", "d.1", "E.BIN", "game.2", "readme"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(std::string(c.show) + c.order);
        setSetting(QStringLiteral("dir0"), folder.path());
        setSetting(QStringLiteral("show"), QLatin1String(c.show));
        setSetting(QStringLiteral("ordem"), QLatin1String(c.order));
        // Filter and order are read at start, so each case needs a new window.
        auto window = started();
        EXPECT_EQ(listed(*window), c.expected);
        EXPECT_EQ(window->txtFiles->text(), QStringLiteral("%1 file(s)").arg(c.expected.size()));
        EXPECT_EQ(window->txtarquivo->text(), QStringLiteral("Normal Archive"));
        // With nothing selected before, the first entry becomes the selection.
        EXPECT_EQ(window->selectedEntry(), c.expected.first());
    }
}

TEST_F(LaunchTest, FilterAndOrderItemsRebuildAndKeepTheSelection)
{
    for (const char* name : {"b.smd", "a.bin", "c.txt"})
        folder.write(QLatin1String(name), "x");
    setSetting(QStringLiteral("dir0"), folder.path());
    auto window = started();
    window->List1->setCurrentRow(1); // b.smd
    // Shows all files. c.txt joins the list, and the selection has to follow the name b.smd
    // through the rebuild.
    window->mnu_showsub[0]->trigger();
    EXPECT_TRUE(window->mnu_showsub[0]->isChecked());
    EXPECT_FALSE(window->mnu_showsub[1]->isChecked());
    EXPECT_EQ(listed(*window), (QStringList{"a.bin", "b.smd", "c.txt"}));
    EXPECT_EQ(window->selectedEntry(), QStringLiteral("b.smd"));

    // The checked item clicked again keeps its mark and rebuilds.
    window->mnu_sortsub[1]->trigger();
    window->mnu_sortsub[1]->trigger();
    EXPECT_TRUE(window->mnu_sortsub[1]->isChecked());
    EXPECT_EQ(listed(*window), (QStringList{"a.bin", "b.smd", "c.txt"}));
    // Found by the linear search in type order as well.
    EXPECT_EQ(window->selectedEntry(), QStringLiteral("b.smd"));

    // A filtered-out entry gives way to the first one.
    window->List1->setCurrentRow(2); // c.txt
    window->mnu_showsub[1]->trigger();
    EXPECT_EQ(window->selectedEntry(), QStringLiteral("a.bin"));
}

TEST_F(LaunchTest, RefreshKeyRebuildsWhateverHasTheFocus)
{
    folder.write(QStringLiteral("a.bin"), "x");
    setSetting(QStringLiteral("dir0"), folder.path());
    auto window = started();
    ASSERT_EQ(window->List1->count(), 1);
    // Written after the start: the new file shows up only once the list is rebuilt.
    folder.write(QStringLiteral("b.bin"), "x");
    window->List1->setFocus();
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        // Emptied first, so that a count of 2 can only come from a rebuild by this key press and
        // not from the one before.
        window->List1->clear();
        QTest::keyClick(window->List1, Qt::Key_F5, mods);
        EXPECT_EQ(window->List1->count(), 2);
    }
    // One key, one rebuild, although it travels up to the window.
    int rebuilds = 0;
    // A rebuild is counted by the list model's reset signal, so this also requires that one
    // rebuild resets the model exactly once.
    QObject::connect(window->List1->model(), &QAbstractItemModel::modelReset, [&] { ++rebuilds; });
    QTest::keyClick(window->List1, Qt::Key_F5);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(LaunchTest, ArchiveListsItsMembersInZipMode)
{
    // The arrival order matters here. In type order an archive groups extensions by their first
    // member, and b.smd comes first, so the smd group precedes bin; a folder would put bin first.
    // The ROM filter leaves out notes.txt, and a member in a subfolder keeps its path and sorts by
    // it.
    const QString archive =
        folder.write(QStringLiteral("games.zip"),
                     zipOf({"b.smd", "a.bin", "c.smd", "d.bin", "notes.txt", "sub/e.BIN"}));
    setSetting(QStringLiteral("dir0"), archive);
    setSetting(QStringLiteral("ordem"), QStringLiteral("1"));
    auto window = started();
    EXPECT_EQ(listed(*window), (QStringList{"b.smd", "c.smd", "a.bin", "d.bin", "sub/e.BIN"}));
    EXPECT_EQ(window->txtarquivo->text(), QStringLiteral("ZIP file"));
    EXPECT_TRUE(window->isZipMode());
    EXPECT_EQ(window->List1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    window->mnu_sortsub[0]->trigger();
    EXPECT_EQ(listed(*window), (QStringList{"a.bin", "b.smd", "c.smd", "d.bin", "sub/e.BIN"}));
    window->mnu_showsub[0]->trigger();
    // Showing all files brings notes.txt back, which makes all six members.
    EXPECT_EQ(window->List1->count(), 6);
    EXPECT_EQ(window->txtFiles->text(), QStringLiteral("6 file(s)"));
}

TEST_F(LaunchTest, AnUnreadableArchiveShowsAMessageInsteadOfAnEmptyList)
{
    const QString archive =
        folder.write(QStringLiteral("bad.zip"), QByteArray("PK\3\4") + QByteArray(200, '\xEE'));
    auto window = started();
    window->setDiret(archive);
    EXPECT_EQ(window->List1->count(), 0);
    // The location is still taken although nothing could be listed: the window is in ZIP mode with
    // an empty list and one critical message.
    EXPECT_TRUE(window->isZipMode());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The ZIP file " + archive +
                                                  " can't be read: it is damaged or holds "
                                                  "invalid member names!"});
    EXPECT_EQ(dialogs.messages.back().style, platform::kMsgCritical);
}

TEST_F(LaunchTest, MembersOfOneNameAreListedInArchiveOrderAndTellWhichTheyAre)
{
    const QString archive =
        folder.write(QStringLiteral("dup.zip"), zipOf({"dup.bin", "a.bin", "dup.bin"}));
    auto window = started();
    window->setDiret(archive);
    // All three members share one extension, so both orders must give the same list.
    for (QAction* order : {window->mnu_sortsub[0], window->mnu_sortsub[1]}) {
        order->trigger();
        ASSERT_EQ(listed(*window), (QStringList{"a.bin", "dup.bin", "dup.bin"}));
        // Occurrences count from 1 among members of the same name: a.bin is 1, the first dup.bin
        // is 1 and the second is 2. The name alone could not tell the last two rows apart.
        const int occurrences[] = {1, 1, 2};
        for (int row = 0; row < 3; ++row) {
            window->List1->setCurrentRow(row);
            EXPECT_EQ(window->selectedMemberOccurrence(), occurrences[row]) << row;
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LaunchTest, ArchiveMembersGoInAtTheirPlacesInEitherOrder)
{
    struct Case
    {
        QStringList arrivals;
        bool byName;
        QStringList expected;
    };
    // Names equal without regard to case keep their arrival order; extension groups keep the
    // order of their first members, names ordered within a group.
    const Case cases[] = {
        {{"b.smd", "A.bin", "a.BIN"}, true, {"A.bin", "a.BIN", "b.smd"}},
        {{"b.smd", "a.bin", "c.smd", "d.bin"}, false, {"b.smd", "c.smd", "a.bin", "d.bin"}},
        {{"b.bin", "A.BIN", "a.bin", "c.Bin"}, false, {"A.BIN", "a.bin", "b.bin", "c.Bin"}},
        {{"r.txt", "x.md", "n.doc", "a.md", "b.TXT"},
         false,
         {"b.TXT", "r.txt", "a.md", "x.md", "n.doc"}},
    };
    auto window = started();
    // All files are shown, since the cases use extensions such as txt, md and doc that the ROM
    // filter would drop.
    window->mnu_showsub[0]->trigger();
    for (const Case& c : cases) {
        const QString archive = folder.write(QStringLiteral("order.zip"), zipOf(c.arrivals));
        window->mnu_sortsub[c.byName ? 0 : 1]->trigger();
        window->setDiret(archive);
        EXPECT_EQ(listed(*window), c.expected) << c.arrivals.join(' ').toStdString();
        // Leaves the archive before the next case writes different members to the same path.
        window->setDiret(folder.path());
    }
    // A longer mix against one-at-a-time insertion at the callback's positions.
    const QStringList arrivals = {"zeta.md", "Alpha.bin", "readme.txt", "beta.SMD",  "alpha.bin",
                                  "x.1",     "Gamma.md",  "b.smd",      "notes.TXT", "a b.bin"};
    const QString archive = folder.write(QStringLiteral("mix.zip"), zipOf(arrivals));
    for (bool byName : {true, false}) {
        QStringList oneByOne;
        // Each position depends on the names already inserted, so the arrivals have to go in one
        // by one and in their order. The window's list must match this slow result.
        for (const QString& name : arrivals)
            oneByOne.insert(services::zipInsertPosition(oneByOne, name, byName), name);
        window->mnu_sortsub[byName ? 0 : 1]->trigger();
        window->setDiret(archive);
        EXPECT_EQ(listed(*window), oneByOne) << byName;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// In either archive order a member is found in the order of the list, also when the halving by
// the name key misses it; an absent name selects the first entry.
TEST_F(LaunchTest, ArchiveMembersAreSelectedByNameInEitherOrder)
{
    // Names with spaces, mixed case and shared beginnings, such as "a b.bin", "ab.md" and "ab
    // c.bin", are chosen to put the search under strain.
    const QStringList members{"zz.bin", "b.smd", "a b.bin", "ab.md",
                              "c.smd",  "Z.SMD", "x.md",    "ab c.bin"};
    const QString archive = folder.write(QStringLiteral("sel.zip"), zipOf(members));
    auto window = started();
    window->mnu_showsub[0]->trigger();
    for (QAction* order : {window->mnu_sortsub[0], window->mnu_sortsub[1]}) {
        order->trigger();
        window->setDiret(archive);
        const QStringList list = listed(*window);
        for (const QString& member : members) {
            // The search ignores case: "B.SMD" finds b.smd, and the selected entry comes back in
            // the member's own spelling.
            EXPECT_TRUE(window->SelectRomByName(member.toUpper())) << member.toStdString();
            EXPECT_EQ(window->selectedEntry(), member);
        }
        EXPECT_FALSE(window->SelectRomByName(QStringLiteral("absent.bin")));
        // A failed search returns false but still moves the selection, here from the last member
        // found to the top of the list.
        EXPECT_EQ(window->selectedEntry(), list.first());
    }
}

// ---------------------------------------------------------------- location

TEST_F(LaunchTest, RefusedLocationsLeaveEverythingAsItWas)
{
    folder.write(QStringLiteral("a.bin"), "x");
    const QString text = folder.write(QStringLiteral("notes.txt"), "hello");
    setSetting(QStringLiteral("dir0"), folder.path());
    auto window = started();
    // Three kinds of refusal: an existing file that is no archive, an empty location, and a path
    // that doesn't exist.
    for (const QString& location : {text, QString(), folder.file(QStringLiteral("gone"))}) {
        // Cleared in each round so that exactly one message is counted per refusal.
        dialogs.messages.clear();
        window->setDiret(location);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Directory no longer exists"));
        EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
        EXPECT_EQ(window->Diret(), folder.path());
        EXPECT_EQ(listed(*window), (QStringList{"a.bin"}));
    }
    // The root folder is accepted and keeps its slash.
    window->setDiret(QStringLiteral("/"));
    EXPECT_EQ(window->Diret(), QStringLiteral("/"));
}

TEST_F(LaunchTest, EmptyFolderSwitchesTheFileCommandsOff)
{
    // The folder isn't empty on disk, but the ROM filter hides its only file, and that is what
    // counts.
    folder.write(QStringLiteral("notes.txt"), "x");
    setSetting(QStringLiteral("dir0"), folder.path());
    auto window = started();
    EXPECT_EQ(window->txtFiles->text(), QStringLiteral("0 file(s)"));
    for (QMenu* menu : {window->mnu_file, window->mnu_tool, window->mnu_conv}) {
        EXPECT_EQ(menu->title(), QStringLiteral("Select a file!"));
        EXPECT_FALSE(menu->menuAction()->isEnabled());
    }
    // What needs no selected file stays usable: the About button and the favorites menu. Adding a
    // favorite needs an entry, so that item goes off.
    EXPECT_TRUE(window->BtnSobre->isEnabled());
    EXPECT_FALSE(window->btnProp->isEnabled());
    EXPECT_TRUE(window->mnufavorite->menuAction()->isEnabled());
    EXPECT_FALSE(window->mnu_addfav->isEnabled());

    // Switching on also puts back the captions that "Select a file!" had replaced.
    window->EnableFileCommands(true);
    EXPECT_EQ(window->mnu_file->title(), QStringLiteral("&File"));
    EXPECT_EQ(window->mnu_tool->title(), QStringLiteral("&Tools"));
    EXPECT_EQ(window->mnu_conv->title(), QStringLiteral("&Convert"));
}

TEST_F(LaunchTest, AtivadoSwitchesTheWholeWindowAndKeepsCaptions)
{
    auto window = started();
    window->EnableFileCommands(false);
    // Disabled by hand to show that Ativado(true) doesn't remember single buttons: it is enabled
    // again below. The state set by EnableFileCommands is treated differently, as its caption and
    // the disabled favorite item survive the round trip.
    window->btnheader->setEnabled(false);
    window->Ativado(false);
    EXPECT_FALSE(window->picfundo->isEnabled());
    EXPECT_FALSE(window->List1->isEnabled());
    EXPECT_FALSE(window->mnu_opt->menuAction()->isEnabled());
    EXPECT_FALSE(window->BtnSobre->isEnabled());
    window->Ativado(true);
    EXPECT_TRUE(window->btnheader->isEnabled());
    EXPECT_TRUE(window->mnu_tool->menuAction()->isEnabled());
    EXPECT_EQ(window->mnu_tool->title(), QStringLiteral("Select a file!"));
    EXPECT_FALSE(window->mnu_addfav->isEnabled());
}

// ---------------------------------------------------------------- recent folders

struct RecentCase
{
    QStringList before;
    QString added;
    QStringList after;
};

TEST_F(LaunchTest, RecentFoldersMoveToTheTopWithoutDuplicates)
{
    const QStringList abcde = {"A", "B", "C", "D", "E"};
    // C moves up from the middle, F pushes the oldest entry E out, and A is on top already, so
    // nothing changes. A short list grows and leaves empty places at its end. "/roms" and "/ROMS"
    // are two entries, because paths compare with case.
    const RecentCase cases[] = {
        {abcde, "C", {"C", "A", "B", "D", "E"}},
        {abcde, "F", {"F", "A", "B", "C", "D"}},
        {abcde, "A", abcde},
        {{"A", "B"}, "X", {"X", "A", "B", "", ""}},
        {{"/roms"}, "/ROMS", {"/ROMS", "/roms", "", "", ""}},
    };
    for (const RecentCase& c : cases) {
        // The fixture clears only around the whole test, so leftovers of the previous case are
        // removed here.
        clearWindowSettings();
        for (int i = 0; i < c.before.size(); ++i)
            setSetting(QStringLiteral("dir%1").arg(i), c.before[i]);
        auto window = started();
        window->AddRecentDir(c.added);
        // The window's own list, the menu and the store must agree right after the call, without
        // waiting for the window to close.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(window->recentDir(i), c.after[i]) << c.added.toStdString() << i;
            EXPECT_EQ(window->mnu_dirs[i]->isVisible(), !c.after[i].isEmpty());
            EXPECT_EQ(setting(QStringLiteral("dir%1").arg(i)), c.after[i]);
        }
    }
}

TEST_F(LaunchTest, StartUpShowsRecentFoldersUpToTheFirstEmptyOne)
{
    const QString other = folder.file(QStringLiteral("other"));
    QDir().mkpath(other);
    setSetting(QStringLiteral("dir0"), folder.path());
    setSetting(QStringLiteral("dir1"), QStringLiteral("/roms/A&B"));
    // dir2 is left out on purpose: the gap ends the list, so dir3 stays hidden although its folder
    // exists.
    setSetting(QStringLiteral("dir3"), other);
    auto window = started();
    EXPECT_TRUE(window->mnu_dirs[0]->isVisible());
    EXPECT_TRUE(window->mnu_dirs[1]->isVisible());
    EXPECT_FALSE(window->mnu_dirs[2]->isVisible());
    EXPECT_FALSE(window->mnu_dirs[3]->isVisible());
    EXPECT_EQ(window->recentDir(1), QStringLiteral("/roms/A&B"));
    // Menu text treats a single ampersand as a shortcut mark, so it is doubled for display while
    // the stored path keeps one.
    EXPECT_EQ(window->mnu_dirs[1]->text(), QStringLiteral("/roms/A&&B"));
    EXPECT_EQ(window->Diret(), folder.path());
    // The process folder becomes the parent of the opened folder, not the folder itself.
    EXPECT_EQ(platform::ProcessFolder(), QDir::cleanPath(folder.path() + QStringLiteral("/..")));
}

TEST_F(LaunchTest, RecentItemOpensAndMovesUpOnlyWhenAccepted)
{
    const QString other = folder.file(QStringLiteral("other"));
    QDir().mkpath(other);
    setSetting(QStringLiteral("dir0"), folder.path());
    setSetting(QStringLiteral("dir1"), QStringLiteral("/no/such/folder"));
    setSetting(QStringLiteral("dir2"), other);
    auto window = started();
    window->mnu_dirs[2]->trigger();
    // The list was folder, missing, other. Opening the third makes it other, folder, missing, so
    // index 2 now names the missing folder.
    EXPECT_EQ(window->Diret(), other);
    EXPECT_EQ(window->recentDir(0), other);
    dialogs.messages.clear();
    window->mnu_dirs[2]->trigger(); // "/no/such/folder" is item 2 now
    EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Directory no longer exists"));
    // A refused location is neither moved up nor dropped from the list.
    EXPECT_EQ(window->recentDir(2), QStringLiteral("/no/such/folder"));
    EXPECT_EQ(window->Diret(), other);
}

TEST_F(LaunchTest, OpenZipCommandChecksTheFileAndTheTemporaryFolder)
{
    const QString archive = folder.write(QStringLiteral("g.zip"), zipOf({"a.bin"}));
    const QString fake = folder.write(QStringLiteral("fake.zip"), "not a zip");
    auto window = started();
    // The answer is queued first, because the dialog asks for it while trigger() is still running.
    dialogs.answerText(fake);
    window->mnu_openzip->trigger();
    EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("The selected file isn't a valid ZIP volume!"));
    EXPECT_TRUE(window->Diret().isEmpty());

    dialogs.messages.clear();
    dialogs.answerText(archive);
    window->mnu_openzip->trigger();
    // No temporary folder is set yet, which brings up one warning, but the archive is opened and
    // recorded all the same.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgExclamation);
    EXPECT_EQ(window->Diret(), archive);
    EXPECT_EQ(window->recentDir(0), archive);

    dialogs.messages.clear();
    dialogs.answerText(folder.path());
    window->mnu_settemp->trigger();
    EXPECT_EQ(setting(QStringLiteral("temp")), folder.path());
    dialogs.answerText(archive);
    window->mnu_openzip->trigger();
    // With the temporary folder stored, the same command runs without a message.
    EXPECT_TRUE(dialogs.messages.empty());
}

// ---------------------------------------------------------------- start-up and shut-down

TEST_F(LaunchTest, StartUpRunsTheForeignStepsInOrder)
{
    QStringList steps;
    // Built by hand and without the interface settings attached: the hooks must be filled in
    // before startUp calls them.
    Launch window;
    // The inner function copies the name, since the outer parameter is gone by the time the hook
    // runs, and refers to the list, which outlives the window.
    auto step = [&](const char* name) { return [&steps, name] { steps << QLatin1String(name); }; };
    window.hooks.createTabStrip = step("tabs");
    window.hooks.createTrackbars = step("trackbars");
    window.hooks.setPaneDefaults = step("defaults");
    window.hooks.hookSliders = step("hooks");
    window.hooks.setPanePictures = step("pictures");
    window.hooks.checkFirstRun = step("firstRun");
    window.hooks.paintTabs = step("paint");
    window.browserHooks.updateRomStatus = step("status");
    window.browserHooks.refreshFavoritesMenu = step("favorites");
    window.startUp({});
    // The order is part of the contract between the window and its panes. For instance, the
    // trackbars exist before their sliders are hooked, and the tabs are painted only after the
    // first-run check.
    EXPECT_EQ(steps, (QStringList{"favorites", "tabs", "trackbars", "defaults", "hooks", "pictures",
                                  "firstRun", "paint", "status"}));
}

TEST_F(LaunchTest, CommandLineStartLaunchesAndSkipsTheRest)
{
    setSetting(QStringLiteral("LaunchX"), QStringLiteral("123"));
    // A space and quotation marks in the name test how the path is put together again from its
    // words.
    const QString rom = folder.write(QStringLiteral("my \"game\".bin"), "x");
    QStringList steps;
    QString launched;
    {
        Launch window;
        window.hooks.setPaneDefaults = [&] { steps << QStringLiteral("defaults"); };
        window.hooks.openAndLaunchRom = [&](const QString& path) { launched = path; };
        const QStringList words = rom.split(QLatin1Char(' '));
        // Split at spaces, as a command line would arrive: the last words are my and "game".bin.
        // startUp joins them again, launches the file and returns false, and the steps after that
        // are skipped.
        EXPECT_FALSE(window.startUp(words));
        window.shutdown(); // the program ends without the unload steps
    }
    EXPECT_EQ(launched, rom);
    EXPECT_TRUE(steps.isEmpty());
    // The stored position is unchanged, so this shutdown wrote nothing over it.
    EXPECT_EQ(setting(QStringLiteral("LaunchX")), QStringLiteral("123"));
}

TEST_F(LaunchTest, ClosingStoresThePositionThatTheNextStartRestores)
{
    {
        auto window = started();
        window->move(100, 50);
        // Lets the move be delivered before the window closes and stores its position.
        QCoreApplication::processEvents();
        int saves = 0;
        window->hooks.saveEmuOptions = [&](const QString&) { ++saves; };
        window->close();
        window->shutdown();
        EXPECT_EQ(saves, 0); // "Save Settings on E&xit" unchecked
    }
    // Positions are stored in twips, 15 to a pixel: 100 * 15 = 1500 and 50 * 15 = 750. The next
    // start divides again and lands on the same pixel.
    EXPECT_EQ(setting(QStringLiteral("LaunchX")), QStringLiteral("1500"));
    EXPECT_EQ(setting(QStringLiteral("LaunchY")), QStringLiteral("750"));
    auto again = started();
    EXPECT_EQ(again->pos(), QPoint(100, 50));
}

TEST_F(LaunchTest, ExitSavesOptionsOnlyWhenAsked)
{
    folder.write(QStringLiteral("a.bin"), "x");
    struct Case
    {
        const char* savex;
        const char* cart;
        bool withEntry;
        QStringList saved;
    };
    // With savex off nothing is saved. With it on, cart chooses the section: "Settings" for the
    // general values, "Cartridge" for those of the selected entry.
    const Case cases[] = {
        {"True", "False", true, {"Settings"}},
        {"True", "True", true, {"Cartridge"}},
        {"True", "True", false, {}}, // per-cartridge values of no entry are not written
        {"False", "True", true, {}},
    };
    for (const Case& c : cases) {
        setSetting(QStringLiteral("savex"), QLatin1String(c.savex));
        setSetting(QStringLiteral("cart"), QLatin1String(c.cart));
        if (c.withEntry)
            setSetting(QStringLiteral("dir0"), folder.path());
        else
            services::DeleteSetting(QStringLiteral("Settings"), QStringLiteral("dir0"));
        // The folder decides whether there is an entry: with dir0 stored a.bin is selected,
        // without it the list is empty. dir0 is deleted above because an earlier case has set it.
        auto window = started();
        QStringList saved;
        window->hooks.saveEmuOptions = [&](const QString& section) { saved << section; };
        window->close();
        EXPECT_EQ(saved, c.saved) << c.savex << c.cart << c.withEntry;
    }
}

// Windows that refuse the user's close (the preview, an unfinished progress window, the text
// entry) close with the main window; the preview stores its place as it goes.
TEST_F(LaunchTest, ShutDownClosesTheOtherWindowsByCode)
{
    auto window = started();
    // A plain window without a parent, to show that closing isn't limited to the main window's own
    // children.
    QWidget other;
    other.setObjectName(QStringLiteral("frmProp"));
    other.show();
    QPointer<services::frmPic> preview = new services::frmPic(window.get());
    preview->move(40, 60);
    QPointer<services::frmPorcento> progress = new services::frmPorcento(window.get());
    progress->show();
    // At 50 the progress isn't complete, and an unfinished progress window refuses to be closed by
    // the user.
    progress->setProgresso(50);
    QPointer<services::frmEntraDados> entry = new services::frmEntraDados(window.get());
    entry->show();
    const QList<QWidget*> refusing = {preview.data(), progress.data(), entry.data()};
    for (QWidget* w : refusing) {
        // A bare close() counts as the user's, so each window must still be visible afterwards.
        // Without this check the later closing would prove nothing.
        w->close();
        ASSERT_TRUE(w->isVisible()) << w->metaObject()->className() << " refuses the user";
    }

    window->close();
    EXPECT_FALSE(other.isVisible());
    // The mark tells a window that the program is closing it, which is how the refusing ones know
    // to give way.
    EXPECT_TRUE(platform::isClosingByCode(&other));
    // These are plain pointers, so they are checked before the deferred deletions below are
    // carried out.
    for (QWidget* w : refusing)
        EXPECT_TRUE(!w || !w->isVisible());
    // Deletion by deleteLater waits for the event loop, which doesn't run here, so the pending
    // deletions are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull()) << "the preview is closed and released";
    // In twips again: 40 * 15 = 600 and 60 * 15 = 900.
    EXPECT_EQ(services::GetSetting(QStringLiteral("Settings"), QStringLiteral("prevX")),
              QStringLiteral("600"));
    EXPECT_EQ(services::GetSetting(QStringLiteral("Settings"), QStringLiteral("prevY")),
              QStringLiteral("900"));
}

// ---------------------------------------------------------------- interface lock

struct LockCase
{
    const char* genpass;
    const char* genmenu;
    bool locked;
    bool menusHidden;
};

TEST_F(LaunchTest, InterfaceLockSetsTheCaptionAndMayHideTheMenus)
{
    // The password decides whether the window is locked, and only then does the menu value count.
    // It must be exactly "1": a leading space or "true" locks without hiding the menus. With an
    // empty password even "1" hides nothing.
    const LockCase cases[] = {
        {"secret", "1", true, true},   {"secret", "0", true, false},
        {"secret", " 1", true, false}, {"secret", "true", true, false},
        {"", "1", false, false},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(std::string(c.genpass) + "/" + c.genmenu);
        // Saved before the window starts, because the lock is read once during its load step.
        interface::SaveLockValue(interface::kLockPasswordValue, QLatin1String(c.genpass));
        interface::SaveLockValue(interface::kLockMenuValue, QLatin1String(c.genmenu));
        Launch* made = nullptr;
        QAction* favorite = nullptr;
        // Built by hand, since the favorites hook must be set between attaching the settings and
        // starting.
        auto window = std::make_unique<Launch>();
        interface::attachInterfaceSettings(*window);
        made = window.get();
        // A favorite the load step adds before the lock is read is hidden with the rest.
        window->browserHooks.refreshFavoritesMenu = [&] {
            favorite = made->mnufavorite->addAction(QStringLiteral("Sonic"));
        };
        window->startUp({});
        // A menu item is hidden on its own here, not just through the menu that holds it.
        EXPECT_EQ(favorite->isVisible(), !c.menusHidden);
        EXPECT_EQ(window->isLocked(), c.locked);
        EXPECT_EQ(window->mnu_lockcont->text(),
                  c.locked ? QStringLiteral("Un&lock interface settings...")
                           : QStringLiteral("&Lock Interface Settings..."));
        EXPECT_EQ(window->pictool->isVisible(), !c.menusHidden);
        QStringList visible;
        for (QAction* top : window->menuBar()->actions()) {
            if (top->isVisible())
                visible << top->text();
        }
        QStringList visibleOptions;
        for (QAction* item : window->mnu_opt->actions()) {
            if (item->isVisible() && !item->isSeparator())
                visibleOptions << item->text();
        }
        if (c.menusHidden) {
            // The Options menu survives with a single item, the one that unlocks, so the user can
            // always get back.
            EXPECT_EQ(visible, QStringList{"&Options"});
            EXPECT_EQ(visibleOptions, QStringList{"Un&lock interface settings..."});
        } else {
            EXPECT_EQ(visible.size(), 7);
        }
        // The status strip and the list stay visible in every case; the lock takes away menus and
        // toolbar only.
        EXPECT_TRUE(window->picstatus->isVisible());
        EXPECT_TRUE(window->List1->isVisible());
    }
}

// ---------------------------------------------------------------- frame, tray, greeting

TEST_F(LaunchTest, ResizeKeepsTheFrameFitted)
{
    auto window = started();
    for (int width : {500, 800}) {
        window->resize(width, 400);
        QCoreApplication::processEvents();
        QWidget* client = window->centralWidget();
        EXPECT_EQ(window->pictool->width(), client->width());
        EXPECT_EQ(window->Line1->width(), client->width());
        EXPECT_EQ(window->picfundo->width(), client->width());
        // The middle area gets what the 27 pixels of toolbar and 17 of status strip leave over. A
        // client height of 380 gives 336.
        EXPECT_EQ(window->picfundo->height(), client->height() - 27 - 17);
        EXPECT_EQ(window->picstatus->geometry(),
                  QRect(0, client->height() - 17, client->width(), 17));
        // The About button is 20 wide and stays 4 from the right edge, so at a client width of 500
        // it sits at 476.
        EXPECT_EQ(window->BtnSobre->x(), client->width() - 20 - 4);
    }
    const int before = window->picfundo->height();
    // Leaves about 20 pixels of client height, and 20 - 27 - 17 = -24, so the area keeps the
    // height it had.
    window->resize(500, 20 + window->centralWidget()->y());
    QCoreApplication::processEvents();
    EXPECT_EQ(window->picfundo->height(), before); // a negative height is not taken
}

TEST_F(LaunchTest, LockedWindowSpringsBackToItsStoredSize)
{
    // Only the width is stored. The height has no value and falls back to its default of 5190
    // twips.
    setSetting(QStringLiteral("WF"), QStringLiteral("9000"));
    interface::SaveLockValue(interface::kLockPasswordValue, QStringLiteral("secret"));
    auto window = started();
    window->resize(300, 200);
    // Two rounds, so that work posted while the first resize is handled gets its turn as well.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The window gives up 300 by 200 and returns to 9000 by 5190 twips, which is 600 by 346
    // pixels.
    EXPECT_EQ(window->formWidthTwips(), 9000);
    EXPECT_EQ(window->formHeightTwips(), 5190);
}

namespace {

struct FakeTray : widgets::TrayBackend
{
    // Static, because the window owns the backend it gets from the factory and the test has no
    // pointer to it.
    static inline bool present = true;
    static inline QStringList calls;
    bool available() const override { return present; }
    void add(const QIcon&, const QString& tip) override { calls << QStringLiteral("add ") + tip; }
    bool remove() override
    {
        calls << QStringLiteral("remove");
        return true;
    }
};

} // namespace

TEST_F(LaunchTest, MinimisingIntoTheTrayAndBack)
{
    FakeTray::calls.clear();
    FakeTray::present = true;
    // Set before the window is created, so that its tray icon is given the fake.
    widgets::clsTrayIcon::setBackendFactory([] { return std::make_unique<FakeTray>(); });
    setSetting(QStringLiteral("tray"), QStringLiteral("True"));
    auto window = started();
    window->showMinimized();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // In the tray the window is hidden altogether, not merely minimised.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(FakeTray::calls, QStringList{"add Click here to activate Quillon"});
    // Neither 516 nor 515 brings the window back; 513, the number sent for a left press, does. It
    // also ends the minimised state and removes the icon.
    window->Form_MouseMove(516);
    window->Form_MouseMove(515);
    EXPECT_FALSE(window->isVisible());
    window->Form_MouseMove(513);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(FakeTray::calls.last(), QStringLiteral("remove"));

    // Without a notification area the window minimises normally and stays reachable.
    FakeTray::present = false;
    FakeTray::calls.clear();
    window->showMinimized();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(FakeTray::calls.isEmpty());
    // The window is destroyed while the fake is still installed, and only then is the factory
    // cleared.
    window.reset();
    widgets::clsTrayIcon::setBackendFactory(nullptr);
}

TEST_F(LaunchTest, GreetingOnItsDayOnly)
{
    for (const auto& [day, title] :
         {std::pair{QDate(2026, 3, 14), "Happy birthday, Tavik! - Quillon"},
          std::pair{QDate(2026, 3, 15), "Quillon"}}) {
        Launch window;
        // The window takes its date from this function, so the test doesn't depend on the day it
        // runs. It is set before startUp, which writes the title. The init capture is there
        // because a structured binding can't be captured directly in C++17.
        window.today = [day = day] { return day; };
        window.startUp({});
        EXPECT_EQ(window.windowTitle(), QLatin1String(title));
    }
}

TEST_F(LaunchTest, ToolbarAndStatusStripAsDesigned)
{
    auto window = started();
    struct Button
    {
        widgets::CmdX* button;
        int left;
        const char* tip;
        QAction* runs;
    };
    // The first six buttons stand 27 pixels apart, 20 for the button and 7 for the gap: 5, 32, 59
    // and so on to 140. The last is placed from the right edge instead.
    const Button buttons[] = {
        {window->btnProp, 5, "Properties", window->mnu_infos},
        {window->btnDeleta, 32, "Delete", window->mnu_delete},
        {window->btnheader, 59, "Set header information...", window->mnu_header},
        {window->btncrc, 86, "Check CRC", window->mnu_crc},
        {window->Btnlista, 113, "Create ROM List...", window->mnu_lista},
        {window->BtnImagem, 140, "Set preview image", window->mnu_previmg},
        {window->BtnSobre, window->pictool->width() - 24, "About Quillon", window->mnu_sobre},
    };
    // The list is empty, so the file commands are off, and a disabled button would swallow the
    // click without running its item.
    window->EnableFileCommands(true);
    for (const Button& b : buttons) {
        EXPECT_EQ(b.button->geometry(), QRect(b.left, 4, 20, 20)) << b.tip;
        EXPECT_EQ(b.button->toolTip(), QLatin1String(b.tip));
        // The spy watches the menu item, which shows that the button runs the item itself and does
        // so once per click.
        QSignalSpy spy(b.runs, &QAction::triggered);
        QTest::mouseClick(b.button, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(spy.count(), 1) << b.tip;
    }
    EXPECT_EQ(window->pictool->height(), 27);
    EXPECT_EQ(window->picstatus->height(), 17);
    // Each panel starts 4 pixels after the one before it ends: 2 + 65 + 4 = 71, 71 + 65 + 4 = 140,
    // and so on to 359.
    const std::pair<QLabel*, QRect> labels[] = {
        {window->txtFiles, QRect(2, 2, 65, 14)},   {window->txtbits, QRect(71, 2, 65, 14)},
        {window->txtRAM, QRect(140, 2, 123, 14)},  {window->txtarquivo, QRect(267, 2, 88, 14)},
        {window->txtTipo, QRect(359, 2, 190, 14)},
    };
    // The design's places are the least a panel gets; a panel widens for its longest text and
    // the panels after it move along.
    for (const auto& [label, rect] : labels) {
        EXPECT_GE(label->x(), rect.x()) << label->objectName().toStdString();
        EXPECT_EQ(label->y(), rect.y()) << label->objectName().toStdString();
        EXPECT_EQ(label->height(), rect.height()) << label->objectName().toStdString();
        EXPECT_GE(label->width(), rect.width()) << label->objectName().toStdString();
    }
    // The nine menu pictures leave out the resources' pure green, and the items keep their
    // captions.
    const std::pair<QAction*, const char*> pictures[] = {
        {window->mnu_copy, "copia.xpm"},  {window->mnu_delete, "lixo.xpm"},
        {window->mnu_infos, "prop.xpm"},  {window->mnu_opendir, "pasta.xpm"},
        {window->mnu_header, "edit.xpm"}, {window->mnu_crc, "arrumar.xpm"},
        {window->mnu_lista, "lista.xpm"}, {window->mnu_move, "move.xpm"},
        {window->mnu_sobre, "sobre.xpm"},
    };
    for (const auto& [item, name] : pictures) {
        // The resource is read again as plain RGB, so that its green pixels can still be found; in
        // the item's icon they are already transparent.
        const QImage bitmap = QImage(QStringLiteral(":/icons/") + QLatin1String(name))
                                  .convertToFormat(QImage::Format_RGB32);
        const QImage face = item->icon().pixmap(16, 16).toImage();
        ASSERT_EQ(face.size(), QSize(16, 16)) << name;
        int keyed = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool green = bitmap.pixel(x, y) == qRgb(0, 255, 0);
                keyed += green;
                // Checked in both directions: green must be fully transparent and every other
                // colour fully opaque.
                EXPECT_EQ(qAlpha(face.pixel(x, y)), green ? 0 : 255)
                    << name << " " << x << "," << y;
            }
        }
        // At least one green pixel is required, or a picture without any would pass without
        // testing the transparency.
        EXPECT_GT(keyed, 0) << name;
        EXPECT_FALSE(item->text().isEmpty()) << name;
    }
    EXPECT_FALSE(window->btnProp->Picture().isNone());
    EXPECT_EQ(window->mnu_delete->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(window->mnu_infos->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

// Both strips draw their frames with the shared bevel routine: the toolbar raised, each status
// frame sunken, a frame's right line one pixel inside its right edge.
TEST_F(LaunchTest, StripFramesAreBevels)
{
    auto window = started();
    const QRgb shadow =
        platform::OleTranslateColor(platform::kSysButtonShadow, &window->picstatus->palette())
            .rgb();
    const QRgb light =
        platform::OleTranslateColor(platform::kSysButtonHighlight, &window->picstatus->palette())
            .rgb();
    // If the palette gave one colour for both, the checks below couldn't tell raised from sunken.
    ASSERT_NE(shadow, light);
    const QImage tool = window->pictool->grab().toImage();
    // Raised means light along the top and left, shadow along the bottom and right.
    EXPECT_EQ(tool.pixel(3, 0), light);
    EXPECT_EQ(tool.pixel(0, 3), light);
    EXPECT_EQ(tool.pixel(3, tool.height() - 1), shadow);
    EXPECT_EQ(tool.pixel(tool.width() - 1, 3), shadow);

    const QImage status = window->picstatus->grab().toImage();
    // Halfway down, clear of the top and bottom lines, only the vertical lines of the frames are
    // met.
    const int mid = status.height() / 2;
    EXPECT_EQ(status.pixel(5, 0), shadow);
    EXPECT_EQ(status.pixel(0, mid), shadow);
    EXPECT_EQ(status.pixel(5, status.height() - 1), light);
    // Sunken frames turn the colours round: the left line is shadow and the right one light. The
    // first frame's right line is at 67, one pixel inside 68, and the next frame opens at 70.
    EXPECT_EQ(status.pixel(67, mid), light) << "frame 1 ends at 68";
    EXPECT_EQ(status.pixel(70, mid), shadow) << "frame 2 starts at 70";
    EXPECT_EQ(status.pixel(status.width() - 1, mid), light) << "the last frame stretches";
}

} // namespace quillon::window::test
