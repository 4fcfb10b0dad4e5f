#pragma once

#include "platform/user_dialogs.h"
#include "support/test_env.h"
#include "window/launch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace quillon::window::test {

// Removes every value the main window reads or writes, so each test starts from nothing.
void clearWindowSettings();

// A ZIP archive of stored members, in the order given.
QByteArray zipOf(const QStringList& names);

QStringList listed(const Launch& window);
QString setting(const QString& key);
void setSetting(const QString& key, const QString& value);

// A fresh store, scripted dialogs and a folder of its own for each test.
class LaunchTest : public ::testing::Test
{
protected:
    void SetUp() override { clearWindowSettings(); }
    void TearDown() override { clearWindowSettings(); }

    // A window through its load step.
    std::unique_ptr<Launch> started(const QStringList& args = {});

    platform::ScriptedUserDialogs dialogs;
    quillon::test::TempFolder folder;
};

} // namespace quillon::window::test
