/*
 * Checks the preview commands and the file filter behind their dialog. The first test takes one
 * started window through toggling the preview, choosing a picture and deleting it, where each step
 * builds on the settings left by the one before. The second calls previewPictureFilter directly,
 * with fixed format lists and then with the formats Qt really reads.
 */
#include "browser/preview_pictures.h"

#include "services/settings_store.h"
#include "window/launch_fixture.h"

#include <QImageReader>

namespace quillon::browser::test {

using namespace window::test;

TEST_F(LaunchTest, PreviewPicturesAreStoredPerEntryAndTheWindowFollowsTheToggle)
{
    // The entry and both settings are written before started(), so the window comes up listing
    // this folder with the preview off.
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

    // The answer is queued before the trigger, because the dialog asks for it during that call.
    dialogs.answerText(folder.file("shot.jpg"));
    window->mnu_previmg->trigger();
    const auto& open = dialogs.requests.back();
    EXPECT_EQ(open.text, "Choose a image file for preview");
    EXPECT_EQ(open.file.folder, folder.path());
    EXPECT_EQ(open.file.filter, previewPictureFilter(QImageReader::supportedImageFormats()));
    // The picture is stored under the entry's name with ".pic" added, so each entry has its own.
    EXPECT_EQ(services::GetSetting("Cartridge", "sonic.bin.pic"), folder.file("shot.jpg"));

    window->mnu_delprevimg->trigger();
    window->mnu_delprevimg->trigger(); // nothing stored: nothing shown
    EXPECT_EQ(services::GetSetting("Cartridge", "sonic.bin.pic"), "");
    EXPECT_TRUE(dialogs.messages.empty());
}

// The dialog offers what the preview can show: the design's formats Qt reads, first and in
// the design's order, then every other format Qt reads; none it cannot.
TEST(PreviewPictureFilter, OffersTheReadableFormatsDesignFirst)
{
    // A readable jpg alone gives the single name jpeg but both patterns: png and jpg become
    // "(jpeg,png)" with *.jpg;*.jpeg;*.png.
    const struct
    {
        QList<QByteArray> readable;
        const char* filter;
    } cases[] = {
        {{"bmp", "gif", "ico", "jpeg", "jpg", "png", "ppm", "xpm"},
         "Supported formats (jpeg,bmp,ico,gif,png,ppm,xpm)|"
         "*.jpg;*.jpeg;*.bmp;*.ico;*.gif;*.png;*.ppm;*.xpm"},
        {{"png", "jpg"}, "Supported formats (jpeg,png)|*.jpg;*.jpeg;*.png"},
        {{"wmf", "png", "emf"}, "Supported formats (emf,wmf,png)|*.emf;*.wmf;*.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewPictureFilter(c.readable), QLatin1String(c.filter)) << c.filter;

    const QString here = previewPictureFilter(QImageReader::supportedImageFormats());
    // The part after the bar holds the patterns; mid(2) below cuts "*." off each to leave the bare
    // suffix.
    const QStringList patterns = here.section(QLatin1Char('|'), 1).split(QLatin1Char(';'));
    EXPECT_TRUE(patterns.contains(QStringLiteral("*.png"))) << here.toStdString();
    for (const QString& pattern : patterns) {
        const QByteArray suffix = pattern.mid(2).toLatin1();
        EXPECT_TRUE(QImageReader::supportedImageFormats().contains(suffix))
            << pattern.toStdString();
    }
}

} // namespace quillon::browser::test
