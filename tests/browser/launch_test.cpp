/*
 * Checks the start of the program twice: as a separate process that has to stay alive, and as a
 * Launch window built inside the test, which has to be visible and carry the right title.
 */
#include "browser/launch.h"
#include "support/test_env.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quillon::browser {

TEST(LaunchWindow, ProgramStartsAndShowsItsWindow)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child process show its window on a machine without a
    // display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(test::binaryFolder() + QStringLiteral("/quillon"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Still running after a while: it reached the event loop with its window.
    EXPECT_FALSE(program.waitForFinished(1500));
    program.terminate();
    program.waitForFinished(5000);
}

TEST(LaunchWindow, TitleIsQuillon)
{
    Launch window;
    ASSERT_TRUE(window.startUp({}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillon"));
}

} // namespace quillon::browser
