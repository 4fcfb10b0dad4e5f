/*
 * Checks what the menu commands of the Launch window write to and delete from the stored settings.
 * General options are kept in one section under plain names, and those of a cartridge in another
 * under the entry's name plus a suffix; two lists decide which keys a delete command removes. The
 * tests trigger the menu actions, then look at the store and the recorded messages.
 */
#include "interface/general_settings.h"

#include "layout_fixture.h"

namespace quillon::interface::test {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kCartridge = QStringLiteral("Cartridge");
const QString kFailed =
    QStringLiteral("There were errors deleting settings. Maybe some wasn't deleted at all.");

// The text of the current list entry begins the keys of its cartridge, so the list is left with
// this one row, selected.
void selectEntry(window::Launch& window, const QString& name)
{
    window.List1->clear();
    window.List1->addItem(name);
    window.List1->setCurrentRow(0);
}

} // namespace

TEST(GeneralSettingNames, AreTheStoredKeys)
{
    EXPECT_EQ(cartridgeSettingSuffixes().size(), 16);
    EXPECT_EQ(generalSettingNames().size(), 27);
    // A name missing from this list survives the delete command, as the last test shows for these
    // two.
    EXPECT_FALSE(generalSettingNames().contains(QStringLiteral("temp")));
    EXPECT_FALSE(generalSettingNames().contains(QStringLiteral("Genemnew")));
}

TEST_F(LayoutTest, SaveNowWritesTheGeneralOptionsWithoutAMessage)
{
    window::Launch& w = start();
    // In Qt setChecked() does not emit triggered, so this sets the mark without running the
    // command behind it.
    w.mnu_savcart->setChecked(true);
    w.mnu_savagora->trigger();
    EXPECT_EQ(services::GetSetting(kSettings, QStringLiteral("cart")), "True");
    EXPECT_TRUE(hasSetting(kSettings, QStringLiteral("Joy")));
    EXPECT_TRUE(hasSetting(kSettings, QStringLiteral("prefemu")));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LayoutTest, SaveOnExitFollowsItsCheckMarkAtOnceSaveForAllOnlyAtTheNextSave)
{
    window::Launch& w = start();
    // trigger() flips the mark and runs the command, which stores the new state both times.
    w.mnu_save->trigger();
    EXPECT_TRUE(w.mnu_save->isChecked());
    EXPECT_EQ(services::GetSetting(kSettings, QStringLiteral("savex")), "True");
    w.mnu_save->trigger();
    EXPECT_EQ(services::GetSetting(kSettings, QStringLiteral("savex")), "False");

    // Here only the mark changes. The "cart" key appears with the next save, as the test above
    // shows.
    w.mnu_savcart->trigger();
    EXPECT_TRUE(w.mnu_savcart->isChecked());
    EXPECT_FALSE(hasSetting(kSettings, QStringLiteral("cart")));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LayoutTest, DeletingACartridgesSettingsKeepsTheSixOthers)
{
    window::Launch& w = start();
    selectEntry(w, QStringLiteral("Sonic.bin"));
    // This fills the store with keys that begin with "Sonic.bin", so that the delete has something
    // to remove.
    sessions->SaveEmuOptions(kCartridge);
    services::SaveSetting(kCartridge, QStringLiteral("Sonic.bin.pic"), QStringLiteral("p.jpg"));
    ASSERT_TRUE(hasSetting(kCartridge, QStringLiteral("Sonic.bin.Joy")));

    // Enabled by hand, so that trigger() reaches the command whatever state the window left it in.
    w.mnu_del->setEnabled(true);
    w.mnu_del->trigger();
    EXPECT_TRUE(dialogs.messages.empty());
    for (const QString& suffix : cartridgeSettingSuffixes())
        EXPECT_FALSE(hasSetting(kCartridge, QStringLiteral("Sonic.bin") + suffix))
            << suffix.toStdString();
    for (const char* kept :
         {".gnew", ".cystexc", ".cystsnd", ".cystskip", ".cystsync", ".ativapatch", ".pic"})
        EXPECT_TRUE(hasSetting(kCartridge, QStringLiteral("Sonic.bin") + QLatin1String(kept)))
            << kept;

    // Nothing left to delete: every deletion fails, one message.
    w.mnu_del->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kFailed);
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
}

TEST_F(LayoutTest, DeletingTheGeneralSettingsKeepsPathsOfOtherKindsAndMenuChoices)
{
    window::Launch& w = start();
    // Each listed name must exist first, since deleting a missing one fails and would bring up the
    // error message.
    for (const QString& name : generalSettingNames())
        services::SaveSetting(kSettings, name, QStringLiteral("1"));
    for (const char* kept : {"tray", "title", "savex", "temp", "Genemnew", "gnew", "X5"})
        services::SaveSetting(kSettings, QLatin1String(kept), QStringLiteral("1"));
    w.mnu_savcart->setChecked(true);

    w.mnu_delgeral->trigger();
    EXPECT_TRUE(dialogs.messages.empty());
    for (const QString& name : generalSettingNames())
        EXPECT_FALSE(hasSetting(kSettings, name)) << name.toStdString();
    for (const char* kept : {"tray", "title", "savex", "temp", "Genemnew", "gnew", "X5"})
        EXPECT_TRUE(hasSetting(kSettings, QLatin1String(kept))) << kept;
    EXPECT_TRUE(w.mnu_savcart->isChecked()) << "what the program shows stays";

    w.mnu_delgeral->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kFailed);

    // With the paths gone the Launch command finds no emulator.
    dialogs.messages.clear();
    EXPECT_TRUE(sessions->CheckFirstRun()) << "the first-run notice was shown";
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

} // namespace quillon::interface::test
