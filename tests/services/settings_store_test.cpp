/*
 * Checks that settings come back as they were saved and that the registry functions reach the same
 * values under SettingsSectionKey. A temporary registry file lies behind both and is swapped in
 * and out around a test. Text is stored as UTF-8, but bytes of the 8-bit set are read as text too.
 */
#include "services/settings_store.h"

#include "platform/ansi.h"
#include "services/registry_access.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace quillon::services;
using quillon::platform::Registry;
using quillon::test::TempFolder;

namespace {

class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override { Registry::useFile(m_dir.file("registry.sqlite3")); }
    void TearDown() override { Registry::useDefaultFile(); }
    TempFolder m_dir;
};

} // namespace

TEST_F(SettingsStore, SavesReadsAndDeletes)
{
    EXPECT_EQ(GetSetting("Settings", "dir0", "none"), "none");
    EXPECT_EQ(GetSetting("Settings", "dir0"), QString());

    // A saved empty text is a value of its own: reading it gives the empty text, not the default.
    // The values go over one another under a single key.
    const QStringList values{"", "/home/ann/Jogos de Mega Drive", "Ações — ロム", "a\\b/c|d"};
    for (const QString& value : values) {
        SaveSetting("Settings", "dir0", value);
        EXPECT_EQ(GetSetting("Settings", "dir0", "none"), value);
    }
    // Keys compare without regard to case; overwriting replaces.
    SaveSetting("Cartridge", "Sonic.bin.Joy", "1");
    SaveSetting("cartridge", "sonic.bin.joy", "2");
    EXPECT_EQ(GetSetting("CARTRIDGE", "SONIC.BIN.JOY", "0"), "2");

    // Both saves reached one value, so a single delete, spelled in yet another letter case, must
    // clear it.
    DeleteSetting("Cartridge", "SONIC.bin.joy");
    EXPECT_EQ(GetSetting("Cartridge", "Sonic.bin.Joy", "gone"), "gone");
    // Forgetting what was never set is silent.
    DeleteSetting("Cartridge", "Sonic.bin.Joy");
    DeleteSetting("No section", "x");
}

TEST_F(SettingsStore, ReachesTheSameValuesAsTheRegistryFunctions)
{
    SaveSetting("Settings", "temp", "/tmp/é");
    std::optional<QByteArray> value;
    ASSERT_EQ(RegGetValue(HKEY_CURRENT_USER, SettingsSectionKey("Settings"), "TEMP", value), 0);
    EXPECT_EQ(value, QString("/tmp/é").toUtf8());

    // Bytes of the 8-bit set written through the registry functions read back as that text.
    RegSaveValue(HKEY_CURRENT_USER, SettingsSectionKey("Settings"), "old",
                 quillon::platform::Ansi::fromText("Olé"), REG_SZ);
    EXPECT_EQ(GetSetting("Settings", "old"), "Olé");
    RegSaveValue(HKEY_CURRENT_USER, SettingsSectionKey("Settings"), "multi", "x|y", REG_MULTI_SZ);
    // A value of the multi-string kind reads as plain text too, without its terminators.
    EXPECT_EQ(GetSetting("Settings", "multi"), "x|y");
}
