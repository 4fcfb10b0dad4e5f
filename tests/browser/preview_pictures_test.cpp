#include "browser/preview_pictures.h"

#include "window/launch_fixture.h"
#include "services/settings_store.h"

namespace quillon::browser::test {

using namespace window::test;

TEST_F(LaunchTest, PreviewPicturesAreStoredPerEntryAndTheWindowFollowsTheToggle)
{
    folder.write("sonic.bin", "x");
    setSetting(QStringLiteral("dir0"), folder.path());
    setSetting(QStringLiteral("showprev"), QStringLiteral("False"));
    auto window = started();
    auto* preview = new PreviewPictures(*window);
    ASSERT_FALSE(window->mnu_preview->isChecked());

    window->mnu_preview->trigger();
    ASSERT_NE(preview->window(), nullptr);
    EXPECT_TRUE(preview->window()->isVisible());
    EXPECT_EQ(setting(QStringLiteral("showprev")), "True");
    window->mnu_preview->trigger();
    EXPECT_EQ(setting(QStringLiteral("showprev")), "False");

    dialogs.answerText(folder.file("shot.jpg"));
    window->mnu_previmg->trigger();
    const auto& open = dialogs.requests.back();
    EXPECT_EQ(open.text, "Choose a image file for preview");
    EXPECT_EQ(open.file.folder, folder.path());
    EXPECT_EQ(services::GetSetting("Cartridge", "sonic.bin.pic"), folder.file("shot.jpg"));

    window->mnu_delprevimg->trigger();
    window->mnu_delprevimg->trigger(); // nothing stored: nothing shown
    EXPECT_EQ(services::GetSetting("Cartridge", "sonic.bin.pic"), "");
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace quillon::browser::test
