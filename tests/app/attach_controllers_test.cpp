#include "app/attach_controllers.h"

#include "platform/registry.h"
#include "services/registry_access.h"
#include "sessions/launch_standins.h"
#include "support/private_display.h"
#include "tools/rom_tools.h"
#include "widgets/cmdx.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

#include <sys/stat.h>

namespace quillon::app {
namespace {

using sessions::test::kStandInScript;
using sessions::test::romImage;

// The real program, every controller attached, started on an image: the emulator of the
// visible pane runs it and the program ends.
TEST(ProgramWindow, StartedWithAPathLaunchesTheImageAndEnds)
{
    quillon::test::TempFolder emus, roms, log;
    const QString emulator = emus.file("genem.exe");
    ASSERT_TRUE(quillon::test::writeScript(emulator, kStandInScript));
    services::SaveSetting(sessions::kSectionSettings, QStringLiteral("Genem"), emulator);
    const QString image = roms.write("my game.bin", romImage(0x4000));

    // The program's running check reads the window titles of its display, one of the test's
    // own: emulators that other programs of the machine run are not its business.
    const quillon::test::PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no Xvfb to give the program a display of its own";
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
    env.insert(QStringLiteral("STANDIN_LOG"), log.path());
    program.setProcessEnvironment(env);
    program.start(quillon::test::binaryFolder() + QStringLiteral("/quillon"), {image});
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program ends after the run";
    EXPECT_EQ(program.exitCode(), 0);

    const QByteArray argv = log.read(QStringLiteral("genem.exe/argv"));
    EXPECT_TRUE(argv.startsWith(image.toLocal8Bit() + '\0')) << argv.toStdString();
    EXPECT_EQ(log.read(QStringLiteral("genem.exe/cwd")).trimmed(), emus.path().toLocal8Bit());
    services::DeleteSetting(sessions::kSectionSettings, QStringLiteral("Genem"));
}

// Every controller on one window: start-up, shut-down and destruction run cleanly.
TEST(ProgramWindow, AllControllersStartAndShutDown)
{
    services::setThreeButtonAnswerer([](const services::ThreeButtonQuestion&) { return 2; });
    platform::ScriptedUserDialogs dialogs;
    {
        window::Launch window;
        const ProgramControllers controllers = attachControllers(window);
        ASSERT_NE(controllers.sessions, nullptr);
        ASSERT_NE(controllers.launches, nullptr);
        EXPECT_EQ(window.findChildren<tools::RomTools*>().size(), 1);
        EXPECT_TRUE(window.startUp({}));
        EXPECT_TRUE(window.isVisible());
        window.close();
        window.shutdown();
    }
    EXPECT_EQ(dialogs.messages.size(), 1u) << "the first-run notice only";
    services::setThreeButtonAnswerer({});
}

// What became of the settings store is the first message of the start, told once; the
// first-run notice follows it. Nothing is renamed when the store is only read-only.
TEST(ProgramWindow, StartTellsWhatBecameOfTheStoreFirst)
{
    const struct
    {
        const char* name;
        bool damaged;
    } cases[] = {{"damaged store", true}, {"read-only store", false}};
    services::setThreeButtonAnswerer([](const services::ThreeButtonQuestion&) { return 2; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quillon::test::TempFolder config;
        const QString file = config.file(QStringLiteral("registry.sqlite3"));
        if (c.damaged) {
            ASSERT_TRUE(quillon::test::writeFile(file, QByteArray("no store here ").repeated(300)));
        } else {
            platform::Registry::useFile(file);
            services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("pic"), "1");
            platform::Registry::useDefaultFile();
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
        }
        platform::Registry::useFile(file);
        platform::ScriptedUserDialogs dialogs;
        {
            window::Launch window;
            attachControllers(window);
            EXPECT_TRUE(window.startUp({}));
            window.close();
            window.shutdown();
        }
        platform::Registry::useDefaultFile();
        const QStringList files = QDir(config.path()).entryList(QDir::Files);
        ASSERT_EQ(dialogs.messages.size(), 2u) << dialogs.messageTexts().join('\n').toStdString();
        if (c.damaged) {
            const QStringList aside = files.filter(QStringLiteral("registry.sqlite3.damaged-"));
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(dialogs.messages[0].text,
                      QStringLiteral("The settings store in %1 was damaged. It was kept as %2 and "
                                     "a fresh store was started: your earlier settings are not "
                                     "in use.")
                          .arg(config.path(), aside.first()));
        } else {
            EXPECT_EQ(files, QStringList{QStringLiteral("registry.sqlite3")});
            EXPECT_EQ(dialogs.messages[0].text,
                      QStringLiteral("The settings store in %1 can only be read (the file "
                                     "registry.sqlite3 is read-only). Your settings are in use, "
                                     "but changes to them will not be saved.")
                          .arg(config.path()));
            ::chmod(QFile::encodeName(file).constData(), 0600);
        }
        EXPECT_EQ(dialogs.messages[0].style, platform::kMsgExclamation);
        EXPECT_NE(dialogs.messages[1].text, dialogs.messages[0].text) << "told once";
    }
    services::setThreeButtonAnswerer({});
}

// The keyboard starts in the ROM list, and Tab walks the controls by their places.
TEST(ProgramWindow, KeyboardStartsInTheListAndTabFollowsThePlaces)
{
    services::setThreeButtonAnswerer([](const services::ThreeButtonQuestion&) { return 2; });
    platform::ScriptedUserDialogs dialogs;
    quillon::test::TempFolder roms;
    roms.write("a.bin", "x");
    roms.write("b.bin", "x");
    services::SaveSetting(sessions::kSectionSettings, QStringLiteral("dir0"), roms.path());
    {
        window::Launch window;
        attachControllers(window);
        ASSERT_TRUE(window.startUp({}));
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(QApplication::focusWidget(), window.List1);
        const QString first = window.selectedEntry();
        QTest::keyClick(window.List1, Qt::Key_Down);
        EXPECT_NE(window.selectedEntry(), first);

        QStringList stops;
        QWidget* w = window.findChild<QWidget*>(QStringLiteral("btnProp"));
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < 9; ++i, w = w->nextInFocusChain()) {
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
                w = w->nextInFocusChain();
            stops << w->objectName();
        }
        EXPECT_EQ(stops, (QStringList{"btnProp", "btnDeleta", "btnheader", "btncrc", "Btnlista",
                                      "BtnImagem", "BtnSobre", "List1", "Picture1"}));
        window.close();
        window.shutdown();
    }
    services::DeleteSetting(sessions::kSectionSettings, QStringLiteral("dir0"));
    services::setThreeButtonAnswerer({});
}

// Every button that Tab stops at can be pressed from the keyboard: Space presses the focused
// button (the toolbar's seven, Force, Delete and Launch!, which launches the selected image).
TEST(ProgramWindow, SpacePressesEveryButtonThatTabReaches)
{
    services::setThreeButtonAnswerer([](const services::ThreeButtonQuestion&) { return 2; });
    platform::ScriptedUserDialogs dialogs;
    quillon::test::TempFolder roms, emus, log;
    roms.write("game.bin", romImage(0x4000));
    roms.write("game.sav", "state"); // a saved game, so that Delete is on
    // A name that the running check of no launch takes for an emulator: stand-ins of other
    // tests may be running.
    const QString emulator = emus.file("launcher.exe");
    ASSERT_TRUE(quillon::test::writeScript(emulator, kStandInScript));
    services::SaveSetting(sessions::kSectionSettings, QStringLiteral("Genem"), emulator);
    services::SaveSetting(sessions::kSectionSettings, QStringLiteral("dir0"), roms.path());
    qputenv("STANDIN_LOG", log.path().toLocal8Bit());
    {
        window::Launch window;
        attachControllers(window);
        ASSERT_TRUE(window.startUp({}));
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const QStringList commands{"btnProp",  "btnDeleta", "btnheader",
                                   "btncrc",   "Btnlista",  "BtnImagem",
                                   "BtnSobre", "CmdForce",  "cmdDeletaSave"};
        // The commands' own dialogs are not under test here: their clicks are only counted.
        std::map<QString, std::unique_ptr<QSignalSpy>> clicks;
        for (const QString& name : commands) {
            auto* button = window.findChild<widgets::CmdX*>(name);
            ASSERT_NE(button, nullptr) << name.toStdString();
            QObject::disconnect(button, &widgets::CmdX::Click, nullptr, nullptr);
            clicks[name] = std::make_unique<QSignalSpy>(button, &widgets::CmdX::Click);
        }
        // Stand-in emulators of other tests may be running: the launch then asks whether to
        // start another one, and the answer is yes.
        dialogs.answer(platform::kAnswerYes);
        // Once around the focus chain, from the list back to it.
        QStringList reached;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == window.List1)
                break;
            auto* button = qobject_cast<widgets::CmdX*>(QApplication::focusWidget());
            if (!button)
                continue;
            reached << button->objectName();
            QTest::keyClick(button, Qt::Key_Space);
            if (clicks.count(button->objectName())) {
                EXPECT_EQ(clicks[button->objectName()]->count(), 1)
                    << button->objectName().toStdString();
            }
        }
        for (const QString& name : commands)
            EXPECT_TRUE(reached.contains(name)) << name.toStdString();
        ASSERT_TRUE(reached.contains("CmdLaunch"));
        EXPECT_TRUE(QFile::exists(log.file("launcher.exe/argv"))) << "Launch! ran the emulator";
        window.close();
        window.shutdown();
    }
    qunsetenv("STANDIN_LOG");
    for (const char* key : {"Genem", "dir0"})
        services::DeleteSetting(sessions::kSectionSettings, QLatin1String(key));
    services::setThreeButtonAnswerer({});
}

// At rest, with the pointer over none of them, no button of the window keeps polling.
TEST(ProgramWindow, ButtonsAtRestDoNotPoll)
{
    services::setThreeButtonAnswerer([](const services::ThreeButtonQuestion&) { return 2; });
    platform::ScriptedUserDialogs dialogs;
    {
        window::Launch window;
        attachControllers(window);
        ASSERT_TRUE(window.startUp({}));
        const QList<widgets::CmdX*> buttons = window.findChildren<widgets::CmdX*>();
        ASSERT_GE(buttons.size(), 10);
        QTest::qWait(400); // past the first tick, which draws each face once
        QStringList polling;
        for (const widgets::CmdX* button : buttons)
            if (button->hoverTimerActive())
                polling << button->objectName();
        EXPECT_TRUE(polling.isEmpty()) << polling.join(QLatin1Char(' ')).toStdString();
        window.close();
        window.shutdown();
    }
    services::setThreeButtonAnswerer({});
}

// The "Register file types" items register their class with this program.
TEST(ProgramWindow, RegisterFileTypeItemsWriteTheirKeys)
{
    window::Launch window;
    window.mnu_regsmd->trigger();
    std::optional<QByteArray> value;
    ASSERT_EQ(services::RegGetValue(services::HKEY_CLASSES_ROOT, QStringLiteral(".smd"), QString(),
                                    value),
              0);
    EXPECT_EQ(value.value_or(QByteArray()), QByteArray("Genesis ROM (interleaved)"));
    EXPECT_TRUE(QFile::exists(qEnvironmentVariable("XDG_DATA_HOME") +
                              QStringLiteral("/applications/quillon.desktop")));
}

} // namespace
} // namespace quillon::app
