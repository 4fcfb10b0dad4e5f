/*
 * Checks how the main window's layout is read from stored settings, applied at start, saved and
 * deleted. Controls are stored in pixels under numbered keys, the window's own size and place in
 * twips, fifteen to a pixel. Settings are written through the fixture before a window starts,
 * because they take effect at start; after that the tests act through menu items and compare
 * widgets and settings.
 */
#include "window/launch_fixture.h"

#include "layout/interface_settings.h"
#include "services/settings_store.h"

#include <QGuiApplication>
#include <QScreen>

namespace quillon::layout {

using window::test::LaunchTest;
using window::test::setSetting;
using window::test::setting;

namespace {

// Gives the left or top edge, in twips, that puts a window in the middle of a screen measured in
// pixels. For 800 pixels and 9900 twips: 800 * 15 is 12000, less 9900 leaves 2100, and half of
// that is 1050 twips, or 70 pixels.
int centred(int screenPixels, int windowTwips)
{
    return (screenPixels * 15 - windowTwips) / 2;
}

// Stand-ins for the sessions' controls that carry layout sets.
void addControls(window::Launch& window)
{
    // The object names matter, since the round trip test finds these widgets by name. CmdCalib and
    // Check1 are children of TabGen, so their geometry counts from its corner, not from
    // picfundo's.
    auto* tabGen = new QWidget(window.picfundo);
    tabGen->setObjectName(QStringLiteral("TabGen"));
    tabGen->setGeometry(230, 30, 270, 170);
    for (const char* name : {"cmdDeletaSave", "CmdForce", "CmdLaunch"}) {
        auto* w = new QWidget(window.picfundo);
        w->setObjectName(QLatin1String(name));
    }
    auto* calib = new QWidget(tabGen);
    calib->setObjectName(QStringLiteral("CmdCalib"));
    auto* check = new QWidget(tabGen);
    check->setObjectName(QStringLiteral("Check1"));
}

} // namespace

TEST(StoredValues, ReadingsAndTheirRefusals)
{
    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Blanks around the number
    // are allowed, but a value outside the given range, a decimal comma or empty text gives
    // nullopt, which a caller can tell from a stored zero.
    EXPECT_EQ(readWhole(QStringLiteral("12.5"), -32768, 32767), 12);
    EXPECT_EQ(readWhole(QStringLiteral("13.5"), -32768, 32767), 14);
    EXPECT_EQ(readWhole(QStringLiteral(" -3 "), -32768, 32767), -3);
    EXPECT_EQ(readWhole(QStringLiteral("40000"), -32768, 32767), std::nullopt);
    EXPECT_EQ(readWhole(QStringLiteral("12,5"), -32768, 32767), std::nullopt);
    EXPECT_EQ(readWhole(QStringLiteral("abc"), -32768, 32767), std::nullopt);
    EXPECT_EQ(readWhole(QString(), -32768, 32767), std::nullopt);
    EXPECT_EQ(readSingle(QStringLiteral("12.5")), 12.5);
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
    // The window sits on whole pixels, so its place in twips can differ from the exact centre by
    // part of a pixel. Dividing both sides by 15 compares pixels.
    EXPECT_EQ(window->formLeftTwips() / 15, centred(screen.width(), 9900) / 15);
    EXPECT_EQ(window->formTopTwips() / 15, centred(screen.height(), 5190) / 15);
    // The design's work area: the Launch button's set ends at 243 inside 256 pixels.
    EXPECT_EQ(window->picfundo->height(), 256);
}

TEST_F(LaunchTest, StoredValuesAreAppliedAndBadOnesTakeTheirDefaults)
{
    // 12.5 and 13.5 become 12 and 14 in the rectangle below, while the unreadable W5 and the
    // absent H5 leave the design's 214 and 186. A bad value falls back alone, without spoiling its
    // neighbours.
    setSetting(QStringLiteral("X5"), QStringLiteral("12.5"));
    setSetting(QStringLiteral("Y5"), QStringLiteral("13.5"));
    setSetting(QStringLiteral("W5"), QStringLiteral("wide"));
    setSetting(QStringLiteral("ordem"), QStringLiteral("1"));
    setSetting(QStringLiteral("show"), QStringLiteral("2"));
    setSetting(QStringLiteral("savex"), QStringLiteral("maybe"));
    setSetting(QStringLiteral("tray"), QStringLiteral("True"));
    setSetting(QStringLiteral("showprev"), QStringLiteral("False"));
    setSetting(QStringLiteral("WF"), QStringLiteral("40000")); // wider than 16 bits restores
    // The window's place is in twips and may be negative: -45 / 15 is -3 and 300 / 15 is 20.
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
        // This window is gone before the second one is built, so the layout can reach that one
        // only through the settings.
        auto window = started();
        addControls(*window);
        window->findChild<QWidget*>(QStringLiteral("CmdLaunch"))->setGeometry(-3, 200, 480, 30);
        window->findChild<QWidget*>(QStringLiteral("CmdCalib"))->setGeometry(10, 12, 33, 33);
        window->findChild<QWidget*>(QStringLiteral("Check1"))->setGeometry(21, 56, 90, 14);
        window->List1->setGeometry(7, 9, 200, 180);
        window->mnu_savcont->trigger();
        EXPECT_EQ(setting(QStringLiteral("WF")), QStringLiteral("9900"));
        // 10500 by 6000 twips is 700 by 400 whole pixels, so nothing is cut off and the same
        // numbers can come back. Pending events are handled before the save so that the resize has
        // reached the window.
        window->setFormSizeTwips(10500, 6000);
        QCoreApplication::processEvents();
        window->mnu_savcont->trigger();
        // In the keys, 3 stands for CmdLaunch, 5 for List1, 9 for CmdCalib and 13 for Check1.
        EXPECT_EQ(setting(QStringLiteral("X3")), QStringLiteral("-3"));
        EXPECT_EQ(setting(QStringLiteral("X9")), QStringLiteral("10"));
        EXPECT_EQ(setting(QStringLiteral("X13")), QStringLiteral("21"));
        EXPECT_EQ(setting(QStringLiteral("WF")), QStringLiteral("10500"));
        EXPECT_EQ(setting(QStringLiteral("HF")), QStringLiteral("6000"));
        for (const char* k : {"X3", "Y3", "W3", "X5", "W5", "X9", "H13", "WF", "HF"})
            first << setting(QLatin1String(k));
        // Saving again with nothing moved must write the same texts; a rounding slip would show
        // here as drift.
        window->mnu_savcont->trigger();
        QStringList second;
        for (const char* k : {"X3", "Y3", "W3", "X5", "W5", "X9", "H13", "WF", "HF"})
            second << setting(QLatin1String(k));
        EXPECT_EQ(first, second);
        EXPECT_TRUE(dialogs.messages.empty());
    }
    window::Launch window;
    // The settings are attached and the controls added before startUp, because the stored layout
    // is applied during it and needs the widgets to exist.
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
    setSetting(QStringLiteral("X5"), QStringLiteral("30"));
    setSetting(QStringLiteral("H28"), QStringLiteral("30"));
    setSetting(QStringLiteral("prevX"), QStringLiteral("30"));
    setSetting(QStringLiteral("LaunchX"), QStringLiteral("0"));
    setSetting(QStringLiteral("ordem"), QStringLiteral("1"));
    auto window = started();
    // Drops whatever the start may have shown, so that the count below covers the delete alone.
    dialogs.messages.clear();
    window->mnu_delcont->trigger();
    for (const char* k : {"X5", "H28", "prevX", "LaunchX"})
        EXPECT_TRUE(setting(QLatin1String(k)).isEmpty()) << k;
    // The sort order is no part of the layout and survives.
    EXPECT_EQ(setting(QStringLiteral("ordem")), QStringLiteral("1"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Please, restart Quillon!"));
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgExclamation);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(window->pos().x(), centred(screen.width(), window->formWidthTwips()) / 15);
    EXPECT_EQ(window->List1->x(), 30); // the controls stay until the next start
}

} // namespace quillon::layout
