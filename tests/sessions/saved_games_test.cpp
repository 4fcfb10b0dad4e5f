/*
 * Checks how the save files found for a game become the lines of the saved-games box, and how a
 * line chosen there leads to a file being deleted. Two tests call the naming and listing functions
 * directly, the listing one on real files in temporary folders. The last goes through
 * EmulatorSessions, where the folder and the selected list row decide which game is looked up, and
 * scripted dialogs stand in for the user. Its steps build on each other, since each deletion
 * changes the lines that the next index refers to.
 */
#include "platform/file_ops.h"
#include "platform/user_dialogs.h"
#include "services/settings_store.h"
#include "sessions/emulator_sessions.h"
#include "sessions/saved_games.h"
#include "support/test_env.h"
#include "window/launch.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quillon::sessions {

namespace {

QStringList lines(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) {
        out << box->itemText(i);
    }
    return out;
}

} // namespace

TEST(SavedGames, NamesComeFromTheFileNamePart)
{
    // A dot in a folder name is no extension: only one after the last slash is cut, so
    // "/x/my.roms/game" comes back unchanged.
    EXPECT_EQ(stemOf(QStringLiteral("/x/my.roms/game")), QStringLiteral("/x/my.roms/game"));
    EXPECT_EQ(stemOf(QStringLiteral("/x/sonic.bin")), QStringLiteral("/x/sonic"));
    const SaveFileNames n = saveFileNames(QStringLiteral("/r/Sonic The Hedgehog.bin"),
                                          QStringLiteral("/r/Sonic The Hedgehog.bin"),
                                          QStringLiteral("/emu/kgen/kgen.exe"));
    EXPECT_EQ(n.shortName, QStringLiteral("Sonic The Hedgehog"));
    // The folder keeps its closing slash, so a file name can be appended directly.
    EXPECT_EQ(n.kgenFolder, QStringLiteral("/emu/kgen/"));
}

TEST(SavedGames, BoxListsEachEmulatorsFiles)
{
    test::TempFolder roms;
    test::TempFolder kgen;
    const QString image = roms.write(QStringLiteral("sonic.bin"), "x");
    const QString kgenExe = kgen.write(QStringLiteral("kgen.exe"), "x");
    struct Case
    {
        const char* name;
        QStringList romFiles;
        QStringList kgenFiles;
        bool kgenSet;
        QStringList expected; // snapshot lines after their header in any order
    } cases[] = {
        {"state and snapshot",
         {"sonic.gsv", "sonic.gs0"},
         {},
         false,
         {"Genecyst State", "Genecyst Snapshots:", " - sonic.gs0"}},
        {"upper-case state is no snapshot", {"SONIC.GSV"}, {}, false, {"Genecyst State"}},
        {"GenEm and KGen",
         {"sonic.sav"},
         {"sonic.ksb", "sonic1.kss", "other.kss"},
         true,
         {"GenEm State", "KGen State", "KGen Snapshots:", " - sonic1.kss"}},
        {"no KGen path", {}, {"sonic.ksb"}, false, {"No saved games"}},
        {"nothing", {}, {}, true, {"No saved games"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : c.romFiles) {
            roms.write(f, "s");
        }
        for (const QString& f : c.kgenFiles) {
            kgen.write(f, "s");
        }
        // An unset emulator is passed as an empty path. In "no KGen path" sonic.ksb does exist in
        // the folder, yet nothing is listed.
        const QStringList got = savedGameLines(image, image, c.kgenSet ? kgenExe : QString());
        // The function reports no saves as an empty list; the "No saved games" line belongs to the
        // box, as the next test shows.
        if (c.expected == QStringList{"No saved games"}) {
            EXPECT_TRUE(got.isEmpty());
        } else {
            EXPECT_EQ(got, c.expected);
        }
        // The cases share both folders, so leftovers would leak into later ones: a remaining
        // sonic.gsv would add "Genecyst State" to the "GenEm and KGen" case.
        for (const QString& f : c.romFiles) {
            QFile::remove(roms.file(f));
        }
        for (const QString& f : c.kgenFiles) {
            QFile::remove(kgen.file(f));
        }
    }
    // A stem shorter than five characters is used whole for the KGen snapshots.
    const QString ab = roms.write(QStringLiteral("ab.bin"), "x");
    kgen.write(QStringLiteral("ab9.kss"), "s");
    EXPECT_EQ(savedGameLines(ab, ab, kgenExe), (QStringList{"KGen Snapshots:", " - ab9.kss"}));
    // A ZIP member has no file of its own: the short path is "" and the list stops there.
    EXPECT_EQ(savedGameLines(roms.file("a.zip/m.bin"), QString(), kgenExe), QStringList{"ERROR!"});
}

TEST(SavedGames, DeleteRemovesTheSelectedFileAndRefills)
{
    test::TempFolder roms;
    window::Launch launch;
    EmulatorSessions s(launch);
    platform::ScriptedUserDialogs dialogs;
    platform::setShiftKeyProbe([] { return true; }); // delete for good, no trash
    launch.setDiret(roms.path());
    roms.write(QStringLiteral("sonic.bin"), "x");
    roms.write(QStringLiteral("sonic.sav"), "s");
    roms.write(QStringLiteral("sonic.gs1"), "s");
    launch.List1->clear();
    launch.List1->addItem(QStringLiteral("sonic.bin"));
    launch.List1->setCurrentRow(0);

    s.JogosSalvos();
    EXPECT_EQ(lines(s.panes.cmbSave),
              (QStringList{"Genecyst Snapshots:", " - sonic.gs1", "GenEm State"}));
    EXPECT_TRUE(s.panes.cmdDeletaSave->isEnabled());
    EXPECT_EQ(s.panes.cmbSave->currentIndex(), 0);

    s.cmdDeletaSave_Click(); // a header line
    EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("You can't Delete a file type"));

    // Both deletions below run on these two answers, queued before the clicks because a click
    // handler finishes before it returns.
    dialogs.answer(platform::kAnswerYes);
    dialogs.answer(platform::kAnswerYes);
    // Index 2 is "GenEm State", a heading that stands for the file sonic.sav itself, so it can be
    // deleted, unlike the snapshot heading at index 0.
    s.panes.cmbSave->setCurrentIndex(2);
    s.cmdDeletaSave_Click();
    EXPECT_FALSE(QFile::exists(roms.file("sonic.sav")));
    EXPECT_EQ(lines(s.panes.cmbSave), (QStringList{"Genecyst Snapshots:", " - sonic.gs1"}));

    s.panes.cmbSave->setCurrentIndex(1);
    s.cmdDeletaSave_Click();
    EXPECT_FALSE(QFile::exists(roms.file("sonic.gs1")));
    // With the last snapshot gone its heading goes too, and the line left names no file, so the
    // button is disabled.
    EXPECT_EQ(lines(s.panes.cmbSave), QStringList{"No saved games"});
    EXPECT_FALSE(s.panes.cmdDeletaSave->isEnabled());
    // The probe is set through a free function and outlives this test's objects, so it is cleared
    // for the tests that follow.
    platform::setShiftKeyProbe({});
}

} // namespace quillon::sessions
