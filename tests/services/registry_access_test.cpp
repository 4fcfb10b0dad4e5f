/*
 * Checks the registry functions against a store in a temporary file. Values are written through
 * one layer and read through another: the functions under test, the Registry object below them and
 * the settings functions share the same keys, so a mismatch in key path, letter case or
 * terminators shows up. RegSaveValue adds the terminators of the text kinds and RegGetValue takes
 * them off again.
 */
#include "services/registry_access.h"

#include "services/settings_store.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace quillon::services;
using quillon::platform::Registry;
using quillon::test::TempFolder;

namespace {

// GoogleTest builds a new fixture for each test, so values saved in one are not seen by the next.
// TearDown returns to the default file while m_dir still exists, as members are destroyed later.
class RegistryAccess : public ::testing::Test
{
protected:
    void SetUp() override { Registry::useFile(m_dir.file("registry.sqlite3")); }
    void TearDown() override { Registry::useDefaultFile(); }

    // The bytes as the store holds them, terminators included.
    static QByteArray stored(const QString& keyPath, const QString& name)
    {
        // Reads through Registry itself, since RegGetValue would cut off the terminators that the
        // test wants to see.
        QByteArray data;
        Registry::current().readValue(HKEY_CURRENT_USER, keyPath, name, nullptr, &data);
        return data;
    }

    TempFolder m_dir;
};

} // namespace

TEST_F(RegistryAccess, SectionKeysSitUnderTheApplicationName)
{
    EXPECT_EQ(SettingsSectionKey("PATCH"), "Software\\Quillon\\Quillon - \\PATCH");
}

TEST_F(RegistryAccess, ValuesRoundTripByteForByte)
{
    const QString patch = SettingsSectionKey("PATCH");
    // REG_SZ is stored with one zero byte behind the value and REG_MULTI_SZ with two, so the first
    // value grows from 10 to 12 bytes and 1234 from 4 to 5. The lengths are spelled out because a
    // QByteArray made from a bare literal ends at the first zero byte.
    const struct
    {
        QByteArray value;
        qint32 kind;
        QByteArray stored;
    } cases[] = {
        // Zero bytes inside and at the end are data; only the terminators go.
        {QByteArray("513|\x00\x01\x00|\xff\x00", 10), REG_MULTI_SZ,
         QByteArray("513|\x00\x01\x00|\xff\x00\x00\x00", 12)},
        {QByteArray("\x12\x00", 2), REG_MULTI_SZ, QByteArray("\x12\x00\x00\x00", 4)},
        {QByteArray(), REG_MULTI_SZ, QByteArray("\x00\x00", 2)},
        {QByteArray(), REG_SZ, QByteArray("\x00", 1)},
        {QByteArray("1234", 4), REG_SZ, QByteArray("1234\x00", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toHex().toStdString());
        ASSERT_EQ(RegSaveValue(HKEY_CURRENT_USER, patch, "game.bin|p", c.value, c.kind), 0);
        EXPECT_EQ(stored(patch, "game.bin|p"), c.stored);
        std::optional<QByteArray> value;
        // The name is asked for in capitals, so the lookup has to ignore letter case.
        EXPECT_EQ(RegGetValue(HKEY_CURRENT_USER, patch, "GAME.BIN|P", value), 0);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
    }
}

TEST_F(RegistryAccess, ValuesOfOtherWritersAndKinds)
{
    Registry& registry = Registry::current();
    const QString key = "Control Panel\\Colors";
    // Written directly, so the stored bytes are exactly these. Short has one zero byte where its
    // kind normally ends in two and must still read as empty text; Font is binary and keeps its
    // zero byte.
    registry.writeValue(HKEY_CURRENT_USER, key, "MenuText", REG_SZ, QByteArray("0 0 0\0", 6));
    registry.writeValue(HKEY_CURRENT_USER, key, "Font", REG_BINARY, QByteArray("\x01\x00\x02", 3));
    registry.writeValue(HKEY_CURRENT_USER, key, "Number", REG_DWORD, QByteArray("\x01\0\0\0", 4));
    registry.writeValue(HKEY_CURRENT_USER, key, "Short", REG_MULTI_SZ, QByteArray("\0", 1));

    std::optional<QByteArray> value;
    EXPECT_EQ(RegGetValue(HKEY_CURRENT_USER, key, "MenuText", value), 0);
    EXPECT_EQ(value, QByteArray("0 0 0"));
    EXPECT_EQ(RegGetValue(HKEY_CURRENT_USER, key, "Font", value), 0);
    EXPECT_EQ(value, QByteArray("\x01\x00\x02", 3));
    EXPECT_EQ(RegGetValue(HKEY_CURRENT_USER, key, "Short", value), 0);
    EXPECT_EQ(value, QByteArray());
    // A number is not text: the call answers -1 and clears the value left by the read before.
    EXPECT_EQ(RegGetValue(HKEY_CURRENT_USER, key, "Number", value), -1);
    EXPECT_FALSE(value.has_value());

    // Nothing for a missing value or key; nothing is not the empty text.
    value = QByteArray("old");
    EXPECT_EQ(RegGetValue(HKEY_CURRENT_USER, key, "none", value), 2);
    EXPECT_FALSE(value.has_value());
    EXPECT_EQ(RegGetValue(HKEY_CURRENT_USER, "No\\Such\\Key", "none", value), 2);
    EXPECT_FALSE(value.has_value());
}

TEST_F(RegistryAccess, SettingsAndRegistryFunctionsShareOneKey)
{
    const QString favorites = SettingsSectionKey("FAVORITE");
    QStringList names{"from before"};
    // The section has no values yet. The listing then answers false and leaves the caller's list
    // untouched, so its contents say nothing about the key.
    EXPECT_FALSE(RegListValueNames(HKEY_CURRENT_USER, favorites, names));
    EXPECT_EQ(names, QStringList{"from before"});

    SaveSetting("FAVORITE", "Sonic [!]", "/roms/sonic.bin");
    SaveSetting("FAVORITE", "Path/With\\Slashes", "/roms/x.bin");
    ASSERT_TRUE(RegListValueNames(HKEY_CURRENT_USER, favorites, names));
    // Names come back in the order they were saved, not sorted, and slashes of both kinds stay
    // part of the name instead of opening a subkey.
    EXPECT_EQ(names, (QStringList{"Sonic [!]", "Path/With\\Slashes"}));

    EXPECT_EQ(RegRemoveValue(HKEY_CURRENT_USER, favorites, "SONIC [!]"), 0);
    EXPECT_NE(RegRemoveValue(HKEY_CURRENT_USER, favorites, "sonic [!]"), 0);
    EXPECT_NE(RegRemoveValue(HKEY_CURRENT_USER, "No\\Such\\Key", "x"), 0);
    ASSERT_TRUE(RegListValueNames(HKEY_CURRENT_USER, favorites, names));
    EXPECT_EQ(names, QStringList{"Path/With\\Slashes"});

    // The emptied section answers False and leaves the caller's list as the last listing left it.
    EXPECT_EQ(RegRemoveValue(HKEY_CURRENT_USER, favorites, "path/with\\slashes"), 0);
    EXPECT_FALSE(RegListValueNames(HKEY_CURRENT_USER, favorites, names));
    EXPECT_EQ(names, QStringList{"Path/With\\Slashes"});
}

TEST_F(RegistryAccess, KeysAndWritesByKind)
{
    const QString lock = "Software\\Microsoft\\Windows\\CurrentVersion";
    EXPECT_EQ(CreateRegKey(HKEY_CURRENT_USER, lock), 0);
    EXPECT_EQ(CreateRegKey(HKEY_CURRENT_USER, lock), 0);
    QStringList names;
    EXPECT_FALSE(RegListValueNames(HKEY_CURRENT_USER, lock, names));

    HKEY key = 0;
    ASSERT_EQ(Registry::current().openKey(HKEY_CURRENT_USER, lock, &key), 0);
    EXPECT_EQ(RegSetValueData(key, "genpass", REG_SZ, "digest"), 0);
    EXPECT_EQ(RegSetValueData(key, "n", REG_DWORD, QByteArray("\1\0\0\0", 4)), 0);
    // A REG_DWORD has to be four bytes long, so these two bytes are turned down; the call below is
    // turned down for its kind.
    EXPECT_EQ(RegSetValueData(key, "n", REG_DWORD, "12"), 87);
    EXPECT_EQ(RegSetValueData(key, "x", 2, "text"), 87);
    std::optional<QByteArray> value;
    EXPECT_EQ(RegQueryValueData(key, "GenPass", value), 0);
    // RegQueryValueData hands over the stored bytes with the terminator, six letters and a zero
    // byte, where RegGetValue would give six.
    EXPECT_EQ(value, QByteArray("digest\0", 7));
    Registry::current().closeKey(key);
    EXPECT_EQ(GetSetting("no section", "genpass", "dflt"), "dflt");
}
