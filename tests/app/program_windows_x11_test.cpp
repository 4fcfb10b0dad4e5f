// The real program under the test X server's window manager: the preview window opens below
// the main window at first use, and where the user left it at every later start.
#include "app/program_on_display.h"
#include "services/settings_store.h"
#include "sessions/launch_standins.h"
#include "support/test_env.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillon::browser {
namespace {

using quillon::test::ClientWindow;
using quillon::test::TempFolder;
using quillon::test::waitFor;
using sessions::test::romImage;

using PreviewPlaceX11 = quillon::test::ProgramOnDisplay;

bool near(const QPoint& a, const QPoint& b)
{
    return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1;
}

std::string text(const QPoint& p)
{
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

TEST_F(PreviewPlaceX11, OpensBelowTheMainWindowThenWhereItWasLeft)
{
    TempFolder roms, emus;
    roms.write(QStringLiteral("game.bin"), romImage(0x4000));
    const QString emulator = emus.file(QStringLiteral("genem.exe"));
    ASSERT_TRUE(quillon::test::writeScript(emulator, quillon::test::kRecorderScript));
    services::SaveSetting(settings(), QStringLiteral("Genem"), emulator);
    services::SaveSetting(settings(), QStringLiteral("dir0"), roms.path());

    // First use: the preview's frame lies wholly below the main window's frame, left-aligned.
    start({});
    ClientWindow main, preview;
    ASSERT_TRUE(waitForMainAndPreview(main, preview)) << "the main window and its preview";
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

} // namespace
} // namespace quillon::browser
