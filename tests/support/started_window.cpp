/*
 * Runs the load step while scripted dialogs take its messages, then fails the running test for
 * each message that is not the first-run notice; the returned value stays the load step's own.
 */
#include "support/started_window.h"

#include "platform/user_dialogs.h"
#include "window/launch.h"

#include <gtest/gtest.h>

namespace quillon::test {

bool startWindow(window::Launch& launch)
{
    const platform::ScriptedUserDialogs start;
    const bool started = launch.startUp({});
    for (const auto& message : start.messages) {
        EXPECT_TRUE(message.text.startsWith(QStringLiteral("This is the first time you run")))
            << "the load step said: " << message.text.toStdString();
    }
    return started;
}

} // namespace quillon::test
