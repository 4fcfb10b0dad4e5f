// The real program's windows under the test X server's window manager: where the preview
// opens, and the icon the windows carry.
#include "app/program_on_display.h"
#include "services/settings_store.h"
#include "sessions/launch_standins.h"
#include "support/test_env.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace quillon::browser {
namespace {

using quillon::test::ClientWindow;
using quillon::test::TempFolder;
using quillon::test::waitFor;
using sessions::test::romImage;

class ProgramWindowsX11 : public quillon::test::ProgramOnDisplay
{
protected:
    // Starts the program on a folder with one image, which it selects and shows in its preview,
    // and waits for both windows; false when they do not show.
    bool startOnOneImage(ClientWindow& main, ClientWindow& preview)
    {
        roms.write(QStringLiteral("game.bin"), romImage(0x4000));
        const QString emulator = emus.file(QStringLiteral("genem.exe"));
        if (!quillon::test::writeScript(emulator, quillon::test::kRecorderScript))
            return false;
        services::SaveSetting(settings(), QStringLiteral("Genem"), emulator);
        services::SaveSetting(settings(), QStringLiteral("dir0"), roms.path());
        start({});
        return waitForMainAndPreview(main, preview);
    }

    TempFolder roms, emus;
};

bool near(const QPoint& a, const QPoint& b)
{
    return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1;
}

std::string text(const QPoint& p)
{
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

// At first use the preview opens below the main window; after that where the user left it.
TEST_F(ProgramWindowsX11, PreviewOpensBelowTheMainWindowThenWhereItWasLeft)
{
    // First use: the preview's frame lies wholly below the main window's frame, left-aligned.
    ClientWindow main, preview;
    ASSERT_TRUE(startOnOneImage(main, preview)) << "the main window and its preview";
    EXPECT_EQ(main.wmClass, "Quillon");
    EXPECT_TRUE(waitFor(
        [&] {
            return waitForMainAndPreview(main, preview, 1000) &&
                   preview.frame.top() > main.frame.bottom() &&
                   preview.frame.left() == main.frame.left();
        },
        3000))
        << "main frame " << text(main.frame.topLeft()) << " to " << text(main.frame.bottomRight())
        << ", preview frame at " << text(preview.frame.topLeft());

    // The user moves it; it is stored and found there at each later start, whatever the frame.
    const QPoint left(main.frame.left() + 200, std::max(0, main.frame.top() - 60));
    x->moveFrameTo(preview.id, left);
    ASSERT_TRUE(waitFor(
        [&] {
            return waitForMainAndPreview(main, preview, 1000) && preview.frame.topLeft() == left;
        },
        5000))
        << "moved to " << text(preview.frame.topLeft());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        QElapsedTimer clock;
        clock.start();
        x->requestClose(main.id);
        ASSERT_TRUE(endsInTime(clock));
        EXPECT_EQ(services::GetSetting(settings(), QStringLiteral("prevX")),
                  QString::number(left.x() * 15));
        EXPECT_EQ(services::GetSetting(settings(), QStringLiteral("prevY")),
                  QString::number(left.y() * 15));

        start({});
        ASSERT_TRUE(waitForMainAndPreview(main, preview));
        EXPECT_TRUE(waitFor(
            [&] {
                return waitForMainAndPreview(main, preview, 1000) &&
                       near(preview.frame.topLeft(), left);
            },
            3000))
            << "left at " << text(left) << ", opened at " << text(preview.frame.topLeft());
    }
}

// The main window and the preview carry the program's icon at every size it is drawn at, so
// that docks and task switchers need not scale a small one up.
TEST_F(ProgramWindowsX11, WindowsCarryTheIconAtEverySize)
{
    ClientWindow main, preview;
    ASSERT_TRUE(startOnOneImage(main, preview));
    const std::vector<QSize> sizes = {{16, 16}, {24, 24},   {32, 32},  {48, 48},
                                      {64, 64}, {128, 128}, {256, 256}};
    for (const ClientWindow& w : {main, preview}) {
        std::vector<QSize> carried = x->iconSizes(w.id);
        std::sort(carried.begin(), carried.end(),
                  [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
        EXPECT_EQ(carried, sizes) << (w.transient ? "preview" : "main window");
    }
}

} // namespace
} // namespace quillon::browser
