/*
 * Checks how an interface layout passes between the settings store and the main window. Stored
 * text is first tested on its own: which strings read as numbers or booleans, and which are
 * refused. The other tests work through the window. They fill or leave empty the settings, start
 * it and compare geometry, menu checks and position, or trigger the save and delete commands and
 * read the store back. A setting or control has to exist before the window starts, because loading
 * happens in that step. Forms are measured in twips, 15 to a pixel, while controls use whole
 * pixels.
 */
#include "window/launch_fixture.h"

#include "interface/interface_settings.h"
#include "services/settings_store.h"
#include "services/stored_numbers.h"

#include <QGuiApplication>
#include <QScreen>

namespace quillon::interface {

using services::readBoolean;
using services::readSingle;
using services::readWhole;
using services::singleText;
using window::test::LaunchTest;
using window::test::setSetting;
using window::test::setting;

namespace {

// Gives the left or top offset, in twips, that centres a window. The screen size is converted
// first so that both terms share a unit: 1024 pixels and a 9900 twip window give (15360 - 9900) /
// 2 = 2730 twips, which is 182 pixels.
int centred(int screenPixels, int windowTwips)
{
    return (screenPixels * 15 - windowTwips) / 2;
}

// Stand-ins for the sessions' controls that carry layout sets.
void addControls(window::Launch& window)
{
    // The widgets belong to the window through picfundo, so they go away with it. The names matter
    // more than the type, as the layout code and the tests look controls up by object name.
    auto* tabGen = new QWidget(window.picfundo);
    tabGen->setObjectName(QStringLiteral("TabGen"));
    tabGen->setGeometry(230, 30, 270, 170);
    for (const char* name : {"cmdDeletaSave", "CmdForce", "CmdLaunch"}) {
        auto* w = new QWidget(window.picfundo);
        w->setObjectName(QLatin1String(name));
    }
    // These two sit inside TabGen, so their stored positions count from its corner and not from
    // that of picfundo.
    auto* calib = new QWidget(tabGen);
    calib->setObjectName(QStringLiteral("CmdCalib"));
    auto* check = new QWidget(tabGen);
    check->setObjectName(QStringLiteral("Check1"));
}

} // namespace

TEST(StoredValues, ReadingsAndTheirRefusals)
{
    // Halves go to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14. A value outside the
    // given range is refused, not clamped, as 40000 shows against 32767.
    EXPECT_EQ(readWhole(QStringLiteral("12.5"), -32768, 32767), 12);
    EXPECT_EQ(readWhole(QStringLiteral("13.5"), -32768, 32767), 14);
    EXPECT_EQ(readWhole(QStringLiteral(" -3 "), -32768, 32767), -3);
    EXPECT_EQ(readWhole(QStringLiteral("40000"), -32768, 32767), std::nullopt);
    // A comma is not accepted as the decimal sign, and empty text is a refusal rather than a zero,
    // so callers can tell a missing value from a stored 0.
    EXPECT_EQ(readWhole(QStringLiteral("12,5"), -32768, 32767), std::nullopt);
    EXPECT_EQ(readWhole(QStringLiteral("abc"), -32768, 32767), std::nullopt);
    EXPECT_EQ(readWhole(QString(), -32768, 32767), std::nullopt);
    EXPECT_EQ(readSingle(QStringLiteral("12.5")), 12.5);
    // Booleans are read as words in either case or as numbers, with -1 counting as true. Other
    // words give no value, which leaves the default to the caller.
    EXPECT_EQ(readBoolean(QStringLiteral("TRUE")), true);
    EXPECT_EQ(readBoolean(QStringLiteral("false")), false);
    EXPECT_EQ(readBoolean(QStringLiteral("-1")), true);
    EXPECT_EQ(readBoolean(QStringLiteral("0")), false);
    EXPECT_EQ(readBoolean(QStringLiteral("yes")), std::nullopt);
    EXPECT_EQ(singleText(214), QStringLiteral("214"));
    EXPECT_EQ(singleText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(singleText(-3), QStringLiteral("-3"));
}

TEST_F(LaunchTest, EmptySectionGivesTheDesignLayoutCentred)
{
    auto window = started();
    EXPECT_FALSE(window->mnu_save->isChecked());
    EXPECT_FALSE(window->mnu_savcart->isChecked());
    EXPECT_FALSE(window->mnuTray->isChecked());
    EXPECT_TRUE(window->mnu_sortsub[0]->isChecked());
    EXPECT_FALSE(window->mnu_sortsub[1]->isChecked());
    EXPECT_FALSE(window->mnu_showsub[0]->isChecked());
    EXPECT_TRUE(window->mnu_showsub[1]->isChecked());
    EXPECT_TRUE(window->mnuTitle[0]->isChecked());
    EXPECT_TRUE(window->mnu_preview->isChecked());
    EXPECT_EQ(window->List1->geometry(), QRect(5, 11, 214, 186));
    EXPECT_EQ(window->formWidthTwips(), 9900);
    EXPECT_EQ(window->formHeightTwips(), 5190);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Compared in pixels because the window can only stand on whole ones. On a 1365 pixel screen
    // the centre is 5287 twips, but the window stands at pixel 352, or 5280 twips.
    EXPECT_EQ(window->formLeftTwips() / 15, centred(screen.width(), 9900) / 15);
    EXPECT_EQ(window->formTopTwips() / 15, centred(screen.height(), 5190) / 15);
    // The design's work area: the Launch button's set ends at 243 inside 256 pixels.
    EXPECT_EQ(window->picfundo->height(), 256);
}

TEST_F(LaunchTest, EmptySectionGivesEveryLayoutSetItsDesignGeometry)
{
    struct Place
    {
        // Used only to label a failure; the control is found by its name.
        int set;
        const char* control;
        const char* container;
        QRect geometry;
    };
    // Set 28 is "No FM", kept apart from "Exclusive mode".
    const Place places[] = {
        {1, "cmdDeletaSave", "picfundo", {614, 97, 36, 21}},
        {2, "CmdForce", "picfundo", {614, 49, 36, 21}},
        {3, "CmdLaunch", "picfundo", {5, 208, 494, 35}},
        {5, "List1", "picfundo", {5, 11, 214, 186}},
        {6, "Picture1", "picfundo", {224, 11, 275, 186}},
        {7, "Picture2", "picfundo", {505, 32, 100, 41}},
        {8, "Picture3", "picfundo", {505, 80, 100, 41}},
        {9, "CmdCalib", "TabGen", {222, 11, 33, 33}},
        {10, "Picture5", "TabCyst", {176, 107, 84, 45}},
        {11, "SlidK", "TabK", {19, 98, 122, 39}},
        {12, "SlidGen", "TabGen", {140, 99, 118, 39}},
        {13, "Check1", "TabGen", {19, 55, 93, 14}},
        {14, "Check2", "TabGen", {19, 77, 90, 14}},
        {15, "Check3", "TabGen", {19, 11, 76, 14}},
        {16, "Check4", "TabGen", {19, 33, 68, 14}},
        {17, "chkmodex", "TabGen", {19, 100, 111, 14}},
        {18, "chknew", "TabGen", {19, 120, 111, 14}},
        {19, "cystFPU", "TabCyst", {19, 13, 113, 16}},
        {20, "cystTSC", "TabCyst", {19, 38, 133, 16}},
        {21, "cystfakez80", "TabCyst", {19, 82, 113, 16}},
        {22, "cystforceFM", "TabCyst", {19, 104, 116, 16}},
        {23, "cystexclusive", "TabCyst", {19, 126, 97, 16}},
        {24, "cystDAC", "TabCyst", {176, 38, 71, 16}},
        {25, "cystskip", "TabCyst", {176, 59, 82, 16}},
        {26, "cystvsync", "TabCyst", {176, 82, 82, 16}},
        {27, "chkKSom", "TabK", {19, 16, 94, 16}},
        {28, "cystfm", "TabCyst", {176, 13, 71, 16}},
    };
    // Plain stand-ins where the window has no such control, so that nothing but the load
    // places them; each starts away from its design place.
    window::Launch window;
    attachInterfaceSettings(window);
    // Returns the window's own control if it has one and ignores the parent then; otherwise it
    // creates a plain widget under that parent. The parent check further down therefore tests real
    // controls as well as substitutes.
    auto named = [&window](const char* name, QWidget* parent) {
        QWidget* w = window.findChild<QWidget*>(QLatin1String(name));
        if (!w) {
            w = new QWidget(parent);
            w->setObjectName(QLatin1String(name));
        }
        return w;
    };
    // The containers must be made before their controls, and all of this before startUp, which
    // applies the geometry. The odd 1, 2, 3, 4 rectangle matches no design place, so a set that is
    // skipped shows up as a failure.
    for (const Place& p : places) {
        QWidget* container = named(p.container, window.picfundo);
        named(p.control, container)->setGeometry(1, 2, 3, 4);
    }
    window.startUp({});
    for (const Place& p : places) {
        const QWidget* w = window.findChild<QWidget*>(QLatin1String(p.control));
        EXPECT_EQ(w->parentWidget()->objectName(), QLatin1String(p.container)) << p.control;
        EXPECT_EQ(w->geometry(), p.geometry) << "set " << p.set << " " << p.control;
    }
}

TEST_F(LaunchTest, StoredValuesAreAppliedAndBadOnesTakeTheirDefaults)
{
    // One layout set mixes good, bad and absent values. X5 and Y5 round to 12 and 14, W5 is no
    // number and takes 214, and the missing H5 takes 186, so each value falls back by itself and
    // not the whole set.
    setSetting(QStringLiteral("X5"), QStringLiteral("12.5"));
    setSetting(QStringLiteral("Y5"), QStringLiteral("13.5"));
    setSetting(QStringLiteral("W5"), QStringLiteral("wide"));
    setSetting(QStringLiteral("ordem"), QStringLiteral("1"));
    // A value of 2 ends with the second entry checked, the same entry that an empty section gives.
    setSetting(QStringLiteral("show"), QStringLiteral("2"));
    setSetting(QStringLiteral("savex"), QStringLiteral("maybe"));
    setSetting(QStringLiteral("tray"), QStringLiteral("True"));
    setSetting(QStringLiteral("showprev"), QStringLiteral("False"));
    setSetting(QStringLiteral("WF"), QStringLiteral("40000")); // wider than 16 bits restores
    // The position is stored in twips: -45 / 15 is -3 and 300 / 15 is 20. A negative place is
    // kept, not pulled back onto the screen.
    setSetting(QStringLiteral("LaunchX"), QStringLiteral("-45"));
    setSetting(QStringLiteral("LaunchY"), QStringLiteral("300"));
    auto window = started();
    EXPECT_EQ(window->List1->geometry(), QRect(12, 14, 214, 186));
    EXPECT_TRUE(window->mnu_sortsub[1]->isChecked());
    EXPECT_FALSE(window->mnu_sortsub[0]->isChecked());
    EXPECT_TRUE(window->mnu_showsub[1]->isChecked());
    EXPECT_FALSE(window->mnu_save->isChecked());
    EXPECT_TRUE(window->mnuTray->isChecked());
    EXPECT_FALSE(window->mnu_preview->isChecked());
    EXPECT_EQ(window->formWidthTwips(), 39990); // whole pixels: 40000 / 15 is cut to 2666
    EXPECT_EQ(window->pos(), QPoint(-3, 20));
}

TEST_F(LaunchTest, SavedLayoutComesBackExactly)
{
    QStringList first;
    {
        auto window = started();
        // Added after the start, so the load did not place them; only the geometries set below can
        // reach the store.
        addControls(*window);
        window->findChild<QWidget*>(QStringLiteral("CmdLaunch"))->setGeometry(-3, 200, 480, 30);
        window->findChild<QWidget*>(QStringLiteral("CmdCalib"))->setGeometry(10, 12, 33, 33);
        window->findChild<QWidget*>(QStringLiteral("Check1"))->setGeometry(21, 56, 90, 14);
        window->List1->setGeometry(7, 9, 200, 180);
        // This first save records the design width. The later check for 10500 then proves that a
        // second save overwrites values that are already there.
        window->mnu_savcont->trigger();
        EXPECT_EQ(setting(QStringLiteral("WF")), QStringLiteral("9900"));
        // 10500 and 6000 twips are 700 and 400 whole pixels, so nothing is lost to rounding on the
        // way out and back.
        window->setFormSizeTwips(10500, 6000);
        QCoreApplication::processEvents();
        window->mnu_savcont->trigger();
        EXPECT_EQ(setting(QStringLiteral("X3")), QStringLiteral("-3"));
        EXPECT_EQ(setting(QStringLiteral("X9")), QStringLiteral("10"));
        EXPECT_EQ(setting(QStringLiteral("X13")), QStringLiteral("21"));
        EXPECT_EQ(setting(QStringLiteral("WF")), QStringLiteral("10500"));
        EXPECT_EQ(setting(QStringLiteral("HF")), QStringLiteral("6000"));
        for (const char* k : {"X3", "Y3", "W3", "X5", "W5", "X9", "H13", "WF", "HF"})
            first << setting(QLatin1String(k));
        // Saving again with nothing changed has to write the same text; a difference would mean
        // that the layout drifts a little with every save.
        window->mnu_savcont->trigger();
        QStringList second;
        for (const char* k : {"X3", "Y3", "W3", "X5", "W5", "X9", "H13", "WF", "HF"})
            second << setting(QLatin1String(k));
        EXPECT_EQ(first, second);
        EXPECT_TRUE(dialogs.messages.empty());
    }
    // The first window is gone by now, so the store is the only way the layout can reach this one.
    // The controls are added before startUp this time, since the load has to find them.
    window::Launch window;
    attachInterfaceSettings(window);
    addControls(window);
    window.startUp({});
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("CmdLaunch"))->geometry(),
              QRect(-3, 200, 480, 30));
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("CmdCalib"))->geometry(),
              QRect(10, 12, 33, 33));
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("Check1"))->geometry(),
              QRect(21, 56, 90, 14));
    EXPECT_EQ(window.List1->geometry(), QRect(7, 9, 200, 180));
    EXPECT_EQ(window.formWidthTwips(), 10500);
    EXPECT_EQ(window.formHeightTwips(), 6000);
}

TEST_F(LaunchTest, DeleteRemovesTheLayoutCentresAndAsksForARestart)
{
    // Every value the command deletes: the four of each layout set (1 to 28, no set 4), the
    // window's size and place and the preview's place. The menu flags and keys of no set stay.
    QStringList deleted;
    // 27 sets of four values make 108 keys, and the six added after the loop bring the list to
    // 114. The count is asserted so that a slip in building the list cannot quietly weaken the
    // test.
    for (int n = 1; n <= 28; ++n) {
        for (const char* k : {"X", "Y", "W", "H"}) {
            if (n != 4)
                deleted << QStringLiteral("%1%2").arg(QLatin1String(k)).arg(n);
        }
    }
    deleted += QStringList{"WF", "HF", "LaunchX", "LaunchY", "prevX", "prevY"};
    ASSERT_EQ(deleted.size(), 114);
    const QStringList kept = {"savex", "cart", "tray", "ordem", "show", "title", "showprev",
                              "X4",    "Y4",   "W4",   "H4",    "X29",  "H29"};
    for (const QString& key : deleted + kept)
        setSetting(key, QStringLiteral("1"));
    // Replaces the 1 written by the loop. 30 differs from the design's 5, so the last check can
    // tell a control left alone from one put back to its design place.
    setSetting(QStringLiteral("X5"), QStringLiteral("30"));
    auto window = started();
    // Drops whatever was shown during the start, so that the count of one below covers the delete
    // command alone.
    dialogs.messages.clear();
    window->mnu_delcont->trigger();
    for (const QString& key : deleted)
        EXPECT_TRUE(setting(key).isEmpty()) << key.toStdString() << " is left";
    for (const QString& key : kept)
        EXPECT_EQ(setting(key), QStringLiteral("1")) << key.toStdString() << " is deleted";
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Please, restart Quillon!"));
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgExclamation);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // LaunchX was stored as 1 twip, so the centre is a real move. The width is asked of the window
    // because WF was stored as 1 too.
    EXPECT_EQ(window->pos().x(), centred(screen.width(), window->formWidthTwips()) / 15);
    EXPECT_EQ(window->List1->x(), 30); // the controls stay until the next start
}

} // namespace quillon::interface
