/*
 * Drives the Favorites menu of a real window: adding, replacing, launching and removing entries,
 * for plain files and for members of ZIP files. The fixture opens the window on a folder or
 * archive, attaches a Favorites object and replaces its launch hook with one that records the
 * path, so no emulator runs. Favorites live in the settings under their caption, with the file's
 * path as the value, and the menu is rebuilt from there. Answers to dialogs must be queued before
 * the action that asks is triggered.
 */
#include "browser/favorites.h"

#include "platform/file_system.h"
#include "services/registry_access.h"
#include "services/settings_store.h"
#include "services/zip_access.h"
#include "window/launch_fixture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace quillon::browser::test {

using namespace window::test;

namespace {

// Collects the names first and deletes afterwards, so the list is not changed while it is being
// read.
void clearFavorites()
{
    QStringList names;
    services::RegListValueNames(services::HKEY_CURRENT_USER,
                                services::SettingsSectionKey(kFavoriteSection), names);
    for (const QString& name : names)
        services::DeleteSetting(kFavoriteSection, name);
}

// Clears the stored favorites both before and after each test, so that neither leftovers nor a
// failed test can affect the next one.
class FavoritesTest : public LaunchTest
{
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        clearFavorites();
    }
    void TearDown() override
    {
        clearFavorites();
        LaunchTest::TearDown();
    }
    // The location is stored before started(), which opens the window there. The menu is refreshed
    // last, so favorites a test saved beforehand are already shown when this returns.
    std::unique_ptr<Launch> open(const QString& location)
    {
        setSetting(QStringLiteral("dir0"), location);
        auto window = started();
        favorites = new Favorites(*window);
        favorites->openAndLaunchRom = [this](const QString& path) {
            launched << path;
            // Looked up during the launch, because an extracted copy may be gone by the time the
            // test can look.
            existedWhileRunning = QFile::exists(path);
        };
        favorites->RefreshFavoritesMenu();
        return window;
    }
    // Hidden items are skipped: a removed favorite's menu item may stay in mnu_fav and just be
    // made invisible.
    QStringList captions(const Launch& window) const
    {
        QStringList texts;
        for (QAction* item : window.mnu_fav)
            if (item->isVisible())
                texts << item->text();
        return texts;
    }

    // Set by open() and not deleted by this fixture; use it only while the window that open()
    // returned is alive.
    Favorites* favorites = nullptr;
    QStringList launched;
    bool existedWhileRunning = false;
};

} // namespace

TEST_F(FavoritesTest, SortedIgnoringBlanksAndReplacedInAnotherCase)
{
    // Saved in the reverse of the expected order, so the menu has to sort them.
    for (const char* name : {"zelda", "Sonic 2", "Alien"})
        services::SaveSetting(kFavoriteSection, name, "/x");
    folder.write("game.bin", "x");
    auto window = open(folder.path());
    EXPECT_EQ(captions(*window), (QStringList{"Alien", "Sonic 2", "zelda"}));

    // Differs from the stored "zelda" in case only, so it must replace that entry: the count stays
    // 3 and reading "zelda" gives the new path.
    dialogs.answerText("ZELDA");
    window->mnu_addfav->trigger();
    ASSERT_EQ(dialogs.requests.back().text, "Type the text you wish to see in 'Favorites' menu");
    EXPECT_EQ(dialogs.requests.back().title, "New Favorite Game");
    EXPECT_EQ(captions(*window).size(), 3);
    EXPECT_EQ(services::GetSetting(kFavoriteSection, "zelda"), folder.file("game.bin"));

    // Item 2 is the replaced entry, third in the sorted menu; it must launch the new file and not
    // the old "/x".
    window->mnu_fav[2]->trigger();
    EXPECT_EQ(launched, QStringList{folder.file("game.bin")});
}

TEST_F(FavoritesTest, MissingFileAsksToRemove)
{
    folder.write("game.bin", "x");
    auto window = open(folder.path());
    // The menu is never really opened here, so the signal that updates the enabled state of its
    // items is sent by hand.
    emit window->mnufavorite->aboutToShow();
    EXPECT_FALSE(window->mnu_orgfav->isEnabled());

    // An & in Qt menu text marks a shortcut letter, so this caption also tests that the entry is
    // still found when it is removed.
    dialogs.answerText("Game & Co");
    window->mnu_addfav->trigger();
    emit window->mnufavorite->aboutToShow();
    EXPECT_TRUE(window->mnu_orgfav->isEnabled());
    // Removed after the favorite was stored, which leaves an entry pointing at nothing.
    QFile::remove(folder.file("game.bin"));

    dialogs.answer(platform::kAnswerNo);
    window->mnu_fav[0]->trigger();
    EXPECT_EQ(dialogs.lastMessage(), "Rom not found, remove favorite from menu?");
    EXPECT_EQ(dialogs.messages.back().style, platform::kMsgYesNoCritical);
    EXPECT_TRUE(window->mnu_fav[0]->isVisible());

    // The same item asks again, since the No above kept it; Yes hides it, and neither click
    // launches anything.
    dialogs.answer(platform::kAnswerYes);
    window->mnu_fav[0]->trigger();
    EXPECT_FALSE(window->mnu_fav[0]->isVisible());
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(FavoritesTest, ZipMemberRunsFromAPrivateCopy)
{
    folder.write("games.zip", zipOf({"sonic.bin"}));
    quillon::test::TempFolder temp;
    // A file with the member's own name already in the temporary folder: extracting straight to
    // that name would overwrite it.
    temp.write("sonic.bin", "keep me");
    setSetting(QStringLiteral("temp"), temp.path());
    auto window = open(folder.file("games.zip"));
    ASSERT_TRUE(window->isZipMode());
    window->SelectRomByName("sonic.bin");

    dialogs.answerText("Sonic");
    window->mnu_addfav->trigger();
    // A member is stored as the archive's path, two slashes and the member's name.
    EXPECT_EQ(services::GetSetting(kFavoriteSection, "Sonic"),
              folder.file("games.zip") + "//sonic.bin");

    window->mnu_fav[0]->trigger();
    ASSERT_EQ(launched.size(), 1);
    EXPECT_TRUE(existedWhileRunning);
    EXPECT_TRUE(launched[0].startsWith(temp.path() + "/"));
    // The copy existed during the launch and is gone after it. The listing below includes hidden
    // entries, so a leftover folder would show too.
    EXPECT_FALSE(QFile::exists(launched[0]));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"sonic.bin"});
    EXPECT_EQ(temp.read("sonic.bin"), QByteArray("keep me"));
    // Launching from an archive must not move the window to another location.
    EXPECT_EQ(window->Diret(), folder.file("games.zip"));
}

TEST_F(FavoritesTest, ZipMemberThatCannotBeExtractedIsReportedNotRemoved)
{
    folder.write("games.zip", zipOf({"sonic.bin"}));
    quillon::test::TempFolder temp;
    setSetting(QStringLiteral("temp"), temp.path());
    auto window = open(folder.file("games.zip"));
    // Written straight to the settings, past the menu, so the refresh below is needed to show
    // them.
    services::SaveSetting(kFavoriteSection, "Sonic", folder.file("games.zip") + "//sonic.bin");
    services::SaveSetting(kFavoriteSection, "Gone", folder.file("games.zip") + "//gone.bin");
    favorites->RefreshFavoritesMenu();
    ASSERT_EQ(captions(*window), (QStringList{"Gone", "Sonic"}));

    // Pretends that 5 bytes are free, fewer than the 17 the member needs. The guard lifts this
    // even when an assertion ends the test early.
    services::setZipFreeSpaceQuery([](const QString&) { return qint64(5); });
    const auto restore = qScopeGuard([] { services::setZipFreeSpaceQuery(nullptr); });
    // Item 1 is Sonic, because Gone sorts before it. The member exists, so the failure is reported
    // without the question about removing it.
    window->mnu_fav[1]->trigger();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Not enough free space to extract sonic.bin: it "
                                                  "needs 17 bytes, and only 5 bytes are free!"});
    EXPECT_EQ(dialogs.messages.back().style, platform::kMsgCritical);
    EXPECT_EQ(captions(*window), (QStringList{"Gone", "Sonic"}));

    // A member the archive no longer holds still makes the favorite stale.
    dialogs.answer(platform::kAnswerYes);
    window->mnu_fav[0]->trigger();
    EXPECT_EQ(dialogs.lastMessage(), "Rom not found, remove favorite from menu?");
    EXPECT_EQ(captions(*window), QStringList{"Sonic"});
    EXPECT_TRUE(launched.isEmpty());
    // Neither the failed extraction nor the missing member may leave anything in the temporary
    // folder.
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

// The stored path holds just the archive and the member's name, so it cannot tell two members
// called dup.bin apart. Row 1 is refused and row 0 accepted.
TEST_F(FavoritesTest, OnlyTheFirstOfMembersOfOneNameCanBeAFavorite)
{
    folder.write("dup.zip", zipOf({"dup.bin", "dup.bin"}));
    auto window = open(folder.file("dup.zip"));
    ASSERT_EQ(window->List1->count(), 2);
    window->List1->setCurrentRow(1);
    window->mnu_addfav->trigger();
    EXPECT_EQ(
        dialogs.messageTexts(),
        QStringList{"Only the first member named dup.bin in this ZIP file can be a favorite!"});
    EXPECT_TRUE(captions(*window).isEmpty());

    dialogs.answerText("Dup");
    window->List1->setCurrentRow(0);
    window->mnu_addfav->trigger();
    EXPECT_EQ(captions(*window), QStringList{"Dup"});
}

// A favorite keeps its file by name: a name that is not valid text (game\xff.bin) stands, as
// text, for its twin (game\xef\xbf\xbd.bin) as well.
TEST_F(FavoritesTest, ANameThatTextCannotHoldIsNoFavorite)
{
    // A small image with the console's mark at 0x100, where a Mega Drive header begins.
    QByteArray image(0x400, '\0');
    image.replace(0x100, 4, "SEGA");
    const QByteArray odd = QFile::encodeName(folder.path()) + "/game\xff.bin";
    const QByteArray twin = QFile::encodeName(folder.path()) + "/game\xef\xbf\xbd.bin";
    quillon::test::RawNamedFiles files;
    for (const QByteArray& path : {odd, twin})
        ASSERT_TRUE(files.write(path, image));
    auto window = open(folder.path());
    window->SelectRomByName(QStringLiteral("game\uFFFD.bin"));
    ASSERT_EQ(window->selectedEntry(), QStringLiteral("game\uFFFD.bin"));
    // This answer must have no effect: the notice is shown and no favorite is made.
    dialogs.answerText("Game");
    window->mnu_addfav->trigger();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{platform::unheldNameNotice(folder.file("game\uFFFD.bin"))});
    EXPECT_TRUE(captions(*window).isEmpty());
}

} // namespace quillon::browser::test
