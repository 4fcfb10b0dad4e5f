/*
 * Drives the emulator option panes through a started window and checks the widgets, the settings
 * store and the recorded dialogs. A test builds a Window, acts through clicks, signals or direct
 * handler calls, then reads the result back. The store lies outside the window, so values written
 * by one test would reach the next; the Window destructor removes the option keys, and tests that
 * store other paths delete them by hand. Per-cartridge values are keyed by the selected list
 * entry, so an entry has to be selected before such a load or save.
 */
#include "platform/message_hook.h"
#include "platform/process_folder.h"
#include "platform/user_dialogs.h"
#include "services/settings_store.h"
#include "sessions/emulator_sessions.h"
#include "sessions/option_values.h"
#include "support/started_window.h"
#include "support/test_env.h"
#include "widgets/slider_hook.h"
#include "window/launch.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace quillon::sessions {

using services::DeleteSetting;
using services::GetSetting;
using services::SaveSetting;

namespace {

// Serves both to write a complete cartridge set and to wipe it again. An option left out here
// would be missing from the sets the tests call complete, and its stored value would outlive the
// window.
const char* const kOptionKeys[] = {
    "Joy",     "snd",     "z80",      "fz80",     "modex",       "frm",         "gnew",   "ksnd",
    "kfrm",    "cystFPU", "cystTSC",  "cystz80",  "cystfakez80", "cystforcefm", "cystfm", "cystdac",
    "cystexc", "cystsnd", "cystskip", "cystsync", "prefemu",     "ativapatch"};

// A main window with the sessions attached and its start-up steps run.
struct Window
{
    // The order of these members matters: the sessions take a reference to the launch window, and
    // p refers to the panes inside the sessions. Destruction runs the other way round, so the
    // sessions go first.
    window::Launch launch;
    EmulatorSessions s{launch};
    EmulatorPanes& p = s.panes;

    Window() { test::startWindow(launch); }
    // Runs also when a failed ASSERT leaves the test early, so a failure does not pass its
    // settings on.
    ~Window() { clearSettings(); }

    // Leaves exactly one entry, selected. Its text becomes the prefix of the cartridge keys, as in
    // "game.bin.Joy".
    void select(const QString& entry)
    {
        launch.List1->clear();
        launch.List1->addItem(entry);
        launch.List1->setCurrentRow(0);
    }
    // Clears the general keys and the set of "game.bin" only; a test that saves under another
    // entry has to remove that set itself.
    void clearSettings()
    {
        for (const char* key : kOptionKeys) {
            DeleteSetting(kSectionSettings, QLatin1String(key));
            DeleteSetting(kSectionCartridge, QStringLiteral("game.bin.") + QLatin1String(key));
        }
        // The general save also writes this spelling, which the key list does not hold.
        DeleteSetting(kSectionSettings, QStringLiteral("Kfrm"));
    }
    // Gives 0, 1 or 2 in tab order, or -1 when no pane shows. A second visible pane fails the test
    // on the spot.
    int visiblePane() const
    {
        const QFrame* panes[] = {p.TabGen, p.TabCyst, p.TabK};
        int visible = -1;
        for (int i = 0; i < 3; ++i) {
            // Asks about visibility relative to the box, so the answer does not depend on the
            // window being on screen.
            if (panes[i]->isVisibleTo(p.Picture1)) {
                EXPECT_EQ(visible, -1) << "only one pane shows";
                visible = i;
            }
        }
        return visible;
    }
    // Centre of the tab across, 8 pixels down: within the strip, as the panes start at y 22.
    QPoint tabPoint(int i) const
    {
        const auto& t = s.EmuTabs->tabs()[size_t(i)];
        return QPoint((t.left + t.right) / 2, 8);
    }
};

// Gives the stored numbering: 0 clear, 1 checked, 2 grayed. Qt's own enum has 1 and 2 the other
// way round, so a plain cast would swap them.
int state(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
}

// Writes every listed key, "0" unless overridden, because a load refuses a set with only a few
// keys. An override whose key is not in the list is ignored.
void saveCartridgeSet(const QString& entry, const std::map<QString, QString>& overrides = {})
{
    for (const char* key : kOptionKeys) {
        const QString k = QLatin1String(key);
        const auto it = overrides.find(k);
        SaveSetting(kSectionCartridge, entry + QLatin1Char('.') + k,
                    it != overrides.end() ? it->second : QStringLiteral("0"));
    }
}

} // namespace

// A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text that is no number, or a
// result outside the target type such as 40000 for 16 bits, gives no value. leadingByte differs:
// it reads the digits in front and takes empty text as 0.
TEST(OptionValues, ConversionsRoundHalfToEvenAndRefuseWhatDoesNotFit)
{
    EXPECT_EQ(toInt16(QStringLiteral(" 12 ")), qint16(12));
    EXPECT_EQ(toInt16(QStringLiteral("-3")), qint16(-3));
    EXPECT_EQ(toInt16(QStringLiteral("2.5")), qint16(2));
    EXPECT_EQ(toInt16(QStringLiteral("3.5")), qint16(4));
    EXPECT_FALSE(toInt16(QStringLiteral("")));
    EXPECT_FALSE(toInt16(QStringLiteral("a")));
    EXPECT_FALSE(toInt16(QStringLiteral("40000")));
    EXPECT_EQ(toCheckState(QStringLiteral("1.5")), 2);
    EXPECT_FALSE(toCheckState(QStringLiteral("3")));
    EXPECT_EQ(toByte(QStringLiteral("255")), quint8(255));
    EXPECT_FALSE(toByte(QStringLiteral("256")));
    EXPECT_EQ(leadingByte(QStringLiteral("")), quint8(0));
    EXPECT_EQ(leadingByte(QStringLiteral("2abc")), quint8(2));
}

TEST(EmulatorPanes, TabsSwitchByClickAndArrowKeys)
{
    Window w;
    EXPECT_EQ(w.visiblePane(), 0);
    // The pane keeps 22 pixels free above for the tabs and follows the size of the box.
    EXPECT_EQ(w.p.TabGen->geometry(),
              QRect(1, 22, w.p.Picture1->width() - 3, w.p.Picture1->height() - 24));

    QTest::mouseClick(w.p.Picture1, Qt::LeftButton, {}, w.tabPoint(2));
    EXPECT_EQ(w.s.EmuTabs->CurTab(), 2);
    EXPECT_EQ(w.visiblePane(), 2);
    QTest::mouseClick(w.p.Picture1, Qt::LeftButton, {}, QPoint(100, 120)); // the panel, no tab
    EXPECT_EQ(w.visiblePane(), 2);

    // The arrows wrap around: right from tab 2 leads to 0, and left from 0 leads back to 2.
    w.p.Picture1->setFocus();
    QTest::keyClick(w.p.Picture1, Qt::Key_Right);
    EXPECT_EQ(w.s.EmuTabs->CurTab(), 0);
    EXPECT_EQ(w.visiblePane(), 0);
    QTest::keyClick(w.p.Picture1, Qt::Key_Left);
    EXPECT_EQ(w.visiblePane(), 2);
    QTest::keyClick(w.p.Picture1, Qt::Key_Left);
    EXPECT_EQ(w.visiblePane(), 1);

    // A tab without a pane changes no pane.
    w.s.EmuTabs->CurTab(3);
    w.s.switchPaneToCurrentTab();
    EXPECT_EQ(w.visiblePane(), 1);

    // Too small a box gives empty panes, not negative sizes.
    w.p.Picture1->resize(2, 10);
    // The plain sums would be 2 - 3 = -1 and 10 - 24 = -14, so both are held at 0.
    EXPECT_EQ(w.p.TabGen->size(), QSize(0, 0));
}

// The hover timer sleeps at rest: it runs from the moment a tab turns hot until its tick, with
// the pointer away from the strip, has cleared the tab.
TEST(EmulatorPanes, HoverTimerRunsOnlyWhileATabIsHot)
{
    Window w;
    QTimer* timer = w.launch.Timer1;
    EXPECT_FALSE(timer->isActive());
    const QPoint over = w.tabPoint(1);
    // The handler is called with coordinates while the real pointer stays where it is. That is why
    // the tick, called by hand further down, finds the pointer away from the strip.
    w.s.Picture1_MouseMove(0, 0, float(over.x()), float(over.y()));
    ASSERT_EQ(w.s.EmuTabs->hot(), 1);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 300);
    // The pointer is not over the strip here: the tick clears the tab and the timer stops.
    w.s.Timer1_Timer();
    EXPECT_EQ(w.s.EmuTabs->hot(), -1);
    EXPECT_FALSE(timer->isActive());
    // A move off the tabs clears it as well.
    w.s.Picture1_MouseMove(0, 0, float(over.x()), float(over.y()));
    EXPECT_TRUE(timer->isActive());
    // The x still lies within tab 1; only the y, far below the strip, takes the move off the tabs.
    w.s.Picture1_MouseMove(0, 0, float(over.x()), 150);
    EXPECT_FALSE(timer->isActive());
}

TEST(EmulatorPanes, BoxReactionsAndCountryLists)
{
    Window w;
    // Calibration is available only while the box is clear; grayed counts like checked.
    struct
    {
        Qt::CheckState joy;
        bool calibrate;
    } joyCases[] = {{Qt::Unchecked, true}, {Qt::Checked, false}, {Qt::PartiallyChecked, false}};
    for (const auto& c : joyCases) {
        w.p.Check1->setCheckState(c.joy);
        EXPECT_EQ(w.p.CmdCalib->isEnabled(), c.calibrate) << c.joy;
    }
    // Check3 and Check4 exclude each other: checking one clears the other. Clearing one does not
    // check the other, so both may be clear.
    w.p.Check3->setCheckState(Qt::Checked);
    w.p.Check4->setCheckState(Qt::Checked);
    EXPECT_EQ(w.p.Check3->checkState(), Qt::Unchecked);
    w.p.Check3->setCheckState(Qt::Checked);
    EXPECT_EQ(w.p.Check4->checkState(), Qt::Unchecked);
    w.p.Check3->setCheckState(Qt::Unchecked);
    EXPECT_EQ(w.p.Check4->checkState(), Qt::Unchecked);

    // The click fills the country list and makes its first entry the current one.
    emit w.p.CmdForce->Click();
    ASSERT_EQ(w.p.cmbCartLang->count(), 3);
    EXPECT_EQ(w.p.cmbCartLang->itemText(0), QStringLiteral("USA"));
    EXPECT_EQ(w.p.cmbCartLang->itemText(2), QStringLiteral("Japan"));
    EXPECT_EQ(w.p.cmbCartLang->currentText(), QStringLiteral("USA"));
}

TEST(FrameSkipSliders, LabelsFollowUserMovesAndNotCodeSets)
{
    Window w;
    EXPECT_EQ(w.p.Label3->text(), QStringLiteral("0"));
    // Positions set from code leave the labels alone, so code that sets a slider has to write its
    // label too.
    w.s.GenSlider->SetTracBarPos(4);
    w.s.KGenSlider->SetTracBarPos(2);
    EXPECT_EQ(w.p.Label3->text(), QStringLiteral("0"));
    EXPECT_EQ(w.p.Label8->text(), QStringLiteral("0"));

    // triggerAction counts as a user move. The single step starts from the 4 set above, hence 5,
    // and each slider writes to its own label.
    QSlider* gen = w.s.GenSlider->slider();
    gen->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.p.Label3->text(), QStringLiteral("5"));
    gen->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(w.p.Label3->text(), QStringLiteral("10"));
    w.s.KGenSlider->slider()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(w.p.Label8->text(), QStringLiteral("4"));
    EXPECT_EQ(w.p.Label3->text(), QStringLiteral("10"));

    // Unhooked, moves no longer reach the labels.
    w.s.releaseTrackbars();
    // The slider objects are gone after the release, so the pointer must be tested before later
    // use.
    EXPECT_FALSE(w.s.GenSlider);
}

// The window going away takes the slider hook off both hosts while they still exist.
TEST(FrameSkipSliders, HookIsOffBeforeTheWindowGoesAway)
{
    Window w;
    ASSERT_EQ(platform::GetWindowProc(w.p.SlidGen), &widgets::SliderWndProc);
    // The signal is sent by hand because the hosts must still exist for their window procedures to
    // be read.
    emit w.launch.destroying();
    EXPECT_NE(platform::GetWindowProc(w.p.SlidGen), &widgets::SliderWndProc);
    EXPECT_NE(platform::GetWindowProc(w.p.SlidK), &widgets::SliderWndProc);
    EXPECT_FALSE(w.s.GenSlider);
}

TEST(OptionPersistence, LoadsFollowDefaultsAndFailureRules)
{
    struct Case
    {
        const char* name;
        std::map<QString, QString> cartridge; // empty: no cartridge set at all
        bool partial;                         // only these keys are stored
        bool chkIPSEnabled;
        // When the cartridge load is refused, the test runs the general load, so the remaining
        // fields then hold the general defaults: Joy 1, z80 1, frame skip 2.
        bool loads;
        // Numbered as in state(). With z80 and fz80 both stored as 1 the result is 0 and 1,
        // because the two boxes exclude each other and fz80 wins.
        int joy, z80, fz80, tab;
        // The label keeps the stored number even where the slider cannot follow it.
        QString frmLabel;
        // Held to the slider's range of 1 to 10: a stored 15 ends at 10 and a stored 0 at 1.
        int genPos;
        bool calibrate;
    } cases[] = {
        {"complete set",
         {{"Joy", "0"}, {"frm", "15"}, {"prefemu", "1"}},
         false,
         true,
         true,
         0,
         0,
         0,
         1,
         "15",
         10,
         true},
        {"both Z80 boxes",
         {{"z80", "1"}, {"fz80", "1"}, {"Joy", "2"}},
         false,
         true,
         true,
         2,
         0,
         1,
         0,
         "0",
         1,
         false},
        {"grayed from a fraction", {{"Joy", "1.5"}}, false, true, true, 2, 0, 0, 0, "0", 1, false},
        {"tab without a pane", {{"prefemu", "3"}}, false, true, true, 0, 0, 0, 3, "0", 1, true},
        {"partial set", {{"Joy", "0"}, {"frm", "7"}}, true, true, false, 1, 1, 0, 0, "2", 2, false},
        {"no set", {}, true, true, false, 1, 1, 0, 0, "2", 2, false},
        {"ativapatch missing while disabled",
         {{"Joy", "0"}},
         false,
         false,
         true,
         0,
         0,
         0,
         0,
         "0",
         1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so the keys of the case before are gone; leftovers could
        // complete a partial set.
        Window w;
        w.select(QStringLiteral("game.bin"));
        // The case without any set also comes this way: its map is empty, so nothing is written.
        if (c.partial) {
            for (const auto& [key, value] : c.cartridge) {
                SaveSetting(kSectionCartridge, QStringLiteral("game.bin.") + key, value);
            }
        } else {
            saveCartridgeSet(QStringLiteral("game.bin"), c.cartridge);
            // Takes out the one key that the complete set has just written. With chkIPS disabled
            // its absence does not make the load fail.
            if (!c.chkIPSEnabled) {
                DeleteSetting(kSectionCartridge, QStringLiteral("game.bin.ativapatch"));
            }
        }
        // Has to come before the load, whose result is checked for this state of the box.
        w.p.chkIPS->setEnabled(c.chkIPSEnabled);
        const bool loaded = w.s.LoadCartOptions();
        EXPECT_EQ(loaded, c.loads);
        if (!loaded) {
            w.s.LoadGeneralOptions();
        }
        EXPECT_EQ(state(w.p.Check1), c.joy);
        EXPECT_EQ(state(w.p.Check3), c.z80);
        EXPECT_EQ(state(w.p.Check4), c.fz80);
        EXPECT_EQ(w.p.CmdCalib->isEnabled(), c.calibrate);
        EXPECT_EQ(w.s.EmuTabs->CurTab(), c.tab);
        EXPECT_EQ(w.p.Label3->text(), c.frmLabel);
        EXPECT_EQ(w.s.GenSlider->GetTracBarPos(), c.genPos);
        if (!loaded) {
            EXPECT_EQ(w.p.cmbCystSnd->currentText(), QStringLiteral("44100"));
            EXPECT_EQ(w.s.KGenSlider->GetTracBarPos(), 1);
            EXPECT_EQ(w.p.Label8->text(), QStringLiteral("1"));
        }
        if (!c.chkIPSEnabled) {
            EXPECT_EQ(w.p.chkIPS->checkState(), Qt::Unchecked);
        }
    }
}

TEST(OptionPersistence, SavesWriteEveryKeyUnderItsName)
{
    Window w;
    w.select(QStringLiteral("game.bin"));
    // The label and the slider are set apart on purpose: 15 is beyond the slider's 10, so the
    // saved frm shows that the label is the source. For kfrm it is the slider position, as setting
    // it from code leaves its label unchanged.
    w.p.Label3->setText(QStringLiteral("15"));
    w.s.KGenSlider->SetTracBarPos(3);
    w.p.Check2->setCheckState(Qt::Checked);
    w.s.EmuTabs->CurTab(2);
    // With the first two sort entries unchecked, the general save stores 2 as the order.
    w.launch.mnu_sortsub[0]->setChecked(false);
    w.launch.mnu_sortsub[1]->setChecked(false);
    // An action counts as checked only if it is checkable, so this goes first.
    w.launch.mnu_savcart->setCheckable(true);
    w.launch.mnu_savcart->setChecked(true);

    w.s.mnu_savthiscart_Click();
    EXPECT_EQ(GetSetting(kSectionCartridge, QStringLiteral("game.bin.frm")), QStringLiteral("15"));
    EXPECT_EQ(GetSetting(kSectionCartridge, QStringLiteral("game.bin.kfrm")), QStringLiteral("3"));
    EXPECT_EQ(GetSetting(kSectionCartridge, QStringLiteral("game.bin.snd")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(kSectionCartridge, QStringLiteral("game.bin.prefemu")),
              QStringLiteral("2"));
    // The fallback "-" tells a missing key from an empty one: the cartridge save leaves out
    // "cart", which the general save writes.
    EXPECT_EQ(GetSetting(kSectionCartridge, QStringLiteral("game.bin.cart"), QStringLiteral("-")),
              QStringLiteral("-"));
    EXPECT_TRUE(w.s.LoadCartOptions()) << "a complete set loads back";

    w.s.SaveEmuOptions(kSectionSettings);
    EXPECT_EQ(GetSetting(kSectionSettings, QStringLiteral("ordem")), QStringLiteral("2"));
    EXPECT_EQ(GetSetting(kSectionSettings, QStringLiteral("cart")), QStringLiteral("True"));
    EXPECT_EQ(GetSetting(kSectionSettings, QStringLiteral("Kfrm")), QStringLiteral("3"));
    // Moves the slider off 3, so that the 3 seen after the load can only come from the store.
    w.s.KGenSlider->SetTracBarPos(1);
    w.s.LoadGeneralOptions();
    EXPECT_EQ(w.p.Label8->text(), QStringLiteral("3")) << "kfrm written, Kfrm read";
    EXPECT_EQ(w.visiblePane(), 2);

    // No selection: a per-cartridge save writes nothing.
    w.clearSettings();
    // Qt keeps the selection and the current row separately, so both are reset.
    w.launch.List1->clearSelection();
    w.launch.List1->setCurrentRow(-1);
    w.s.SaveEmuOptions(kSectionCartridge);
    // With an empty entry name the key would begin with the dot; it must not appear.
    EXPECT_EQ(GetSetting(kSectionCartridge, QStringLiteral(".Joy"), QStringLiteral("-")),
              QStringLiteral("-"));
}

// Titles match in any letter case and may carry more text, such as a version. "Gens" and "kge"
// show that a near miss is not enough.
TEST(EmulatorChecks, RunningEmulatorTitlesAndFirstRun)
{
    struct
    {
        const char* title;
        bool running;
    } cases[] = {{"KGen", true},  {"Genecyst 0.8.1", true},  {"GENEM", true},
                 {"genem", true}, {"Gens 2.14", false},      {"kge", false},
                 {"", false},     {"Quillon - Sonic", false}};
    Window w;
    for (const auto& c : cases) {
        // Supplies the titles itself, so windows open on the machine play no part. The emulator's
        // title comes second, which shows that the search goes past the first one.
        w.s.setWindowTitleSource([&] { return QStringList{QStringLiteral("Quillon"), c.title}; });
        EXPECT_EQ(w.s.IsEmulatorRunning(), c.running) << c.title;
    }

    platform::ScriptedUserDialogs dialogs;
    SaveSetting(kSectionSettings, QStringLiteral("Genemnew"), QStringLiteral("/x/gennew.exe"));
    // A first run is reported with one critical message; once the KGen path is stored, the call
    // returns false and adds none.
    EXPECT_TRUE(w.s.CheckFirstRun()) << "GenEmnew alone does not count";
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    SaveSetting(kSectionSettings, QStringLiteral("KGen"), QStringLiteral("/x/kgen.exe"));
    EXPECT_FALSE(w.s.CheckFirstRun());
    EXPECT_EQ(dialogs.messages.size(), 1u);
    DeleteSetting(kSectionSettings, QStringLiteral("KGen"));
    DeleteSetting(kSectionSettings, QStringLiteral("Genemnew"));
}

TEST(EmulatorChecks, LocateCommandsStoreTheChosenPath)
{
    Window w;
    platform::ScriptedUserDialogs dialogs;
    // One answer is queued, so the second trigger below gets none and acts as a cancel.
    dialogs.answerText(QStringLiteral("/emu/KGEN.EXE"));
    w.launch.mnu_locateKGen->trigger();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("Locate KGen.exe"));
    EXPECT_EQ(GetSetting(kSectionSettings, QStringLiteral("KGen")),
              QStringLiteral("/emu/KGEN.EXE"));
    w.launch.mnu_locateKGen->trigger(); // cancelled: kept
    EXPECT_EQ(GetSetting(kSectionSettings, QStringLiteral("KGen")),
              QStringLiteral("/emu/KGEN.EXE"));
    // Not an option key, so clearSettings leaves it; kept, it would make a later first-run check
    // find an emulator.
    DeleteSetting(kSectionSettings, QStringLiteral("KGen"));
}

// The program's own file dialog: its filter reads as the program's name and still finds the
// program in any letter case, and nothing else.
TEST(EmulatorChecks, LocateDialogShowsThePlainNameAndMatchesAnyCase)
{
    Window w;
    test::TempFolder dir;
    dir.write(QStringLiteral("GENEM.EXE"), "x");
    dir.write(QStringLiteral("kgen.exe"), "x");
    w.launch.setDiret(dir.path());
    // Without scripted dialogs the command opens a real file dialog.
    platform::setDialogs(nullptr);
    QStringList filters;
    QStringList shown;
    // Queued before the trigger, because the modal dialog blocks that call; the timer then fires
    // inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        // The dialog lists its folder in the background, so events are handled until a row shows
        // up or 10 seconds have passed.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && shown.isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex item = model->index(row, 0, view->rootIndex());
                // Only rows that can be chosen count, so a file shown but disabled by the filter
                // is left out.
                if (model->flags(item) & Qt::ItemIsEnabled)
                    shown << item.data().toString();
            }
        }
        // Ends the modal loop and lets the trigger return. As a cancel it stores no path, which
        // the last check confirms.
        dialog->reject();
    });
    w.launch.mnu_locateGen->trigger();
    EXPECT_EQ(filters, QStringList{QStringLiteral("Executables (genem.exe)")});
    EXPECT_EQ(shown, QStringList{QStringLiteral("GENEM.EXE")});
    EXPECT_TRUE(GetSetting(kSectionSettings, QStringLiteral("Genem")).isEmpty());
}

TEST(EmulatorChecks, ExtraCommandBoxStartsItsWordsDetached)
{
    Window w;
    test::TempFolder dir;
    const QString out = dir.file(QStringLiteral("args.txt"));
    const QString script = dir.file(QStringLiteral("tool"));
    // The script writes its arguments one per line to a temporary name and then renames it, so the
    // reader never meets a half-written file.
    ASSERT_TRUE(test::writeScript(
        script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$1.$$\" && mv -f \"$1.$$\" \"$1\"\n"));

    platform::ScriptedUserDialogs dialogs;
    // The command runs in the current folder, which an earlier test may have left removed.
    platform::setProcessFolder(dir.path());
    // An empty command cannot start and gives the error message.
    w.p.txtCmd->setText(QString());
    QTest::keyClick(w.p.txtCmd, Qt::Key_Return);
    EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Error executing specified command!"));

    // Double quotes group a word and are dropped, while single quotes, the semicolon and $HOME
    // reach the program as typed.
    w.p.txtCmd->setText(script + QStringLiteral(" \"") + out + QStringLiteral("\" 'a;b' $HOME"));
    QTest::keyClick(w.p.txtCmd, Qt::Key_Return);
    // The box is emptied once the command has started.
    EXPECT_TRUE(w.p.txtCmd->text().isEmpty());
    const QByteArray expected = (out + QStringLiteral("\n'a;b'\n$HOME\n")).toUtf8();
    // The child is detached: wait for it to finish writing, however busy the machine is.
    for (int i = 0; i < 500 && test::readFile(out) != expected; ++i) {
        // Up to 500 waits of 20 ms give the child about 10 seconds; the loop ends as soon as the
        // content matches.
        QTest::qWait(20);
    }
    EXPECT_EQ(test::readFile(out), expected) << "no shell expands the words";
}

} // namespace quillon::sessions
