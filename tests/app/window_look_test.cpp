/*
 * Builds the main window in the test process and checks its look: the design values of its
 * buttons, the bare face of a resting toolbar button, captions that fit, and controls that keep
 * their places. One fixture starts the whole window with its controllers and program font, and the
 * tests read or drive the finished widgets. The tests for a start with a path build their own
 * window instead and look at it from inside the launch hook, because that is the moment the user
 * would see. The font belongs to the whole application, so whoever changes it puts the old one
 * back after its window is gone.
 */
#include "app/attach_controllers.h"
#include "sessions/emulator_sessions.h"
#include "support/caption_faults.h"
#include "widgets/caption_fit.h"
#include "widgets/program_font.h"
#include "window/launch_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

namespace quillon::app {

namespace {

using quillon::test::captionFaults;
using quillon::test::faultLines;
using quillon::test::overlapFaults;
using window::Launch;
using window::test::LaunchTest;

// The program's window as main() builds it: its font, every controller, the load step.
class WholeWindowTest : public LaunchTest
{
protected:
    // The order matters: the old font is saved before it is replaced, the font is set before any
    // widget is built, and the controllers are attached before startUp({}) runs the load step.
    void SetUp() override
    {
        LaunchTest::SetUp();
        m_font = QApplication::font();
        widgets::applyProgramFont();
        window = std::make_unique<Launch>();
        attachControllers(*window);
        window->startUp({});
    }
    // Undoes SetUp in reverse. The window is destroyed while its font and the base fixture's
    // surroundings still stand; only then are those put back.
    void TearDown() override
    {
        window->close();
        window->shutdown();
        window.reset();
        QApplication::setFont(m_font);
        LaunchTest::TearDown();
    }

    // Held by pointer so that TearDown can destroy it before the base class tears down; a plain
    // member would live until the fixture itself is destroyed.
    std::unique_ptr<Launch> window;

private:
    // The application font from before SetUp, restored for the tests that follow in the same
    // process.
    QFont m_font;
};

// Searches the window's whole object tree by object name and gives null when no CmdX has that
// name, so callers taking names from a table should check the result.
widgets::CmdX* button(const Launch& window, const char* name)
{
    return window.findChild<widgets::CmdX*>(QLatin1String(name));
}

} // namespace

TEST_F(WholeWindowTest, ButtonsCarryTheirDesignValues)
{
    struct Expected
    {
        const char* name;
        const char* caption;
        int border;
        widgets::OleColor mask;
    };
    // The seven toolbar buttons have a picture and no caption, border 1 and a pure green mask; the
    // command buttons have border 2 and mask 0.
    const Expected buttons[] = {
        {"btnProp", "", 1, 0x00FF00},   {"btnDeleta", "", 1, 0x00FF00},
        {"btnheader", "", 1, 0x00FF00}, {"btncrc", "", 1, 0x00FF00},
        {"Btnlista", "", 1, 0x00FF00},  {"BtnImagem", "", 1, 0x00FF00},
        {"BtnSobre", "", 1, 0x00FF00},  {"CmdLaunch", "Launch!", 2, 0},
        {"CmdForce", "Force", 2, 0},    {"cmdDeletaSave", "Delete", 2, 0},
        {"CmdCalib", "", 2, 0},
    };
    for (const Expected& e : buttons) {
        widgets::CmdX* b = button(*window, e.name);
        // Ends the test at a missing button, since the lines below dereference it.
        ASSERT_NE(b, nullptr) << e.name;
        EXPECT_EQ(b->caption(), QLatin1String(e.caption)) << e.name;
        EXPECT_EQ(b->BorderWidth(), e.border) << e.name;
        EXPECT_EQ(b->MaskColor(), e.mask) << e.name;
        // A button must show something: CmdCalib has an empty caption, so it needs a picture,
        // while CmdLaunch passes on its caption alone.
        EXPECT_FALSE(b->Picture().isNone() && QLatin1String(e.caption).isEmpty()) << e.name;
    }
    // Launch! has a larger size of its own, while Force keeps the application font that SetUp
    // installed.
    EXPECT_FLOAT_EQ(button(*window, "CmdLaunch")->FontSize(), 13.5f);
    EXPECT_EQ(button(*window, "CmdForce")->font(), QApplication::font());
}

// With no ring in the normal look, a 16 x 16 picture is all a resting toolbar button shows:
// its face outside the picture is plain button face.
TEST_F(WholeWindowTest, RestingToolbarButtonShowsOnlyItsPicture)
{
    widgets::CmdX* b = window->btnProp;
    b->setBorderWidth(b->BorderWidth()); // draws the normal look now
    const QImage face = b->hdc().toImage();
    // The corner pixel serves as the reference for plain face; it lies outside the picture, which
    // starts at 2,2.
    const QColor plain = face.pixelColor(0, 0);
    for (int x = 0; x < face.width(); ++x) {
        for (int y = 0; y < face.height(); ++y) {
            // The rectangle covers 2 to 17 on both axes, so a ring drawn at 1 or at 18 would be
            // caught.
            if (QRect(2, 2, 16, 16).contains(x, y))
                continue;
            EXPECT_EQ(face.pixelColor(x, y), plain) << x << "," << y;
        }
    }
}

// Every caption of the window shows whole, including the longest texts of the status strip,
// and no two controls of one pane overlap.
TEST_F(WholeWindowTest, CaptionsFitAndControlsDoNotOverlap)
{
    // Each label of the status strip with the texts to try in it.
    const std::pair<QLabel*, QStringList> panels[] = {
        {window->txtFiles, {QStringLiteral("9999 file(s)")}},
        {window->txtbits, {QStringLiteral("Size: ??? MB"), QStringLiteral("Size: 128 Mb")}},
        {window->txtRAM, {QStringLiteral("RAM: ??? bytes"), QStringLiteral("RAM: 65535 bytes")}},
        {window->txtarquivo,
         {QStringLiteral("ZIP file"), QStringLiteral("Normal Archive"),
          QStringLiteral("Read-only archive")}},
        {window->txtTipo,
         {QStringLiteral("Super Magic Drive Binary (BIN)"),
          QStringLiteral("Super Magic Drive Interleaved (SMD)"),
          QStringLiteral("Multi Game Doctor (MD)"),
          QStringLiteral("Splitted Super Magic Drive Interleaved (SMD)"),
          QStringLiteral("No rom")}},
    };
    for (const auto& [panel, texts] : panels) {
        for (const QString& text : texts) {
            panel->setText(text);
            // The whole strip is checked after each text, not just the label that changed. Earlier
            // labels keep their last text, so txtTipo is tried while txtbits still reads "Size:
            // 128 Mb".
            const QStringList faults = captionFaults(window->picstatus);
            EXPECT_TRUE(faults.isEmpty()) << faultLines(faults);
        }
    }
    auto* sessions = window->findChild<sessions::EmulatorSessions*>();
    sessions->panes.cmbSave->addItem(QStringLiteral("No saved games"));
    sessions->panes.cmbCartLang->addItems(
        {QStringLiteral("NOT FOUND"), QStringLiteral("Europe"), QStringLiteral("Japan")});
    // The frame-skip numbers at their widest.
    for (const char* number : {"Label3", "Label8"})
        window->findChild<QLabel*>(QLatin1String(number))->setText(QStringLiteral("10"));
    // Each pane as the user sees it, shown by its tab.
    for (QFrame* pane : {sessions->panes.TabGen, sessions->panes.TabCyst, sessions->panes.TabK}) {
        // Leaves exactly one of the three panes visible in each pass, so that panes are not
        // reported as overlapping one another.
        for (QFrame* other :
             {sessions->panes.TabGen, sessions->panes.TabCyst, sessions->panes.TabK})
            other->setVisible(other == pane);
        // Lets pending show, hide and layout events run before anything is measured.
        QCoreApplication::processEvents();
        const QStringList captions = captionFaults(window.get());
        EXPECT_TRUE(captions.isEmpty()) << faultLines(captions);
        const QStringList overlaps = overlapFaults(window.get());
        EXPECT_TRUE(overlaps.isEmpty()) << faultLines(overlaps);
    }
}

// The right column keeps one left edge: the saved-games box widens to the right, beside its
// Delete button, to show "No saved games" whole.
void expectRightColumnInLine(const Launch& window, const char* when)
{
    // Names the calling case in a failure. The ASSERT below returns from this helper only, so the
    // calling test goes on after it.
    SCOPED_TRACE(when);
    const auto* sessions = window.findChild<sessions::EmulatorSessions*>();
    ASSERT_NE(sessions, nullptr);
    const sessions::EmulatorPanes& p = sessions->panes;
    for (const QWidget* w : {p.Picture2, p.Picture3, p.Picture4, static_cast<QWidget*>(p.chkIPS)})
        EXPECT_EQ(w->x(), p.Picture2->x()) << w->objectName().toStdString();
    // The text may be as wide as the box, but no wider.
    EXPECT_LE(widgets::captionWidth(p.cmbSave, window::kNoSavedGames), p.cmbSave->width());
    EXPECT_EQ(p.cmbSave->x(), p.cmbCartLang->x());
    // QRect::right() is the last column inside the rectangle: a box at x 10 and 100 wide ends at
    // 109, so a button at 110 passes and one at 109 fails.
    EXPECT_LT(p.Picture3->geometry().right(), p.cmdDeletaSave->x());
    // By the same count, in a parent 200 wide the button's last column may be 199 at most.
    EXPECT_LT(p.cmdDeletaSave->geometry().right(), p.cmdDeletaSave->parentWidget()->width())
        << p.cmdDeletaSave->parentWidget()->width();
}

TEST_F(WholeWindowTest, TheRightColumnKeepsItsLeftEdge)
{
    expectRightColumnInLine(*window, "normal start");
}

// A start with a path shows the window during the launch with the faces a normal start gives:
// the Calibrate Joystick button with its picture, the saved-games box whole.
TEST_F(LaunchTest, CommandLineLaunchGivesThePanesTheirFaces)
{
    // This test does not use WholeWindowTest, so it saves and restores the font itself; the inner
    // block destroys the window before the font goes back.
    const QFont font = QApplication::font();
    widgets::applyProgramFont();
    const QString rom = folder.write(QStringLiteral("game.bin"), "x");
    {
        Launch window;
        attachControllers(window);
        bool ran = false;
        // Set after the controllers are attached, so that this hook is the one startUp calls. The
        // checks run inside it, while the launch is under way.
        window.hooks.openAndLaunchRom = [&](const QString&) {
            ran = true;
            const auto* sessions = window.findChild<sessions::EmulatorSessions*>();
            EXPECT_FALSE(sessions->panes.CmdCalib->Picture().isNone());
            expectRightColumnInLine(window, "start with a path");
        };
        EXPECT_FALSE(window.startUp({rom}));
        // Without this the test would pass with the checks in the hook never made.
        EXPECT_TRUE(ran);
        window.shutdown();
    }
    QApplication::setFont(font);
}

TEST_F(LaunchTest, CommandLineLaunchShowsTheToolbarPictures)
{
    const QString rom = folder.write(QStringLiteral("game.bin"), "x");
    Launch window;
    // Stays -1 if the hook is never called, which tells that failure apart from a launch that
    // found 0 pictures.
    int withPictures = -1;
    window.hooks.openAndLaunchRom = [&](const QString&) {
        withPictures = 0;
        // Each comparison adds 1 or 0, so the seven buttons give 7 when all have a picture and no
        // caption. No controllers are attached here: the window must set these pictures itself.
        for (widgets::CmdX* b : {window.btnProp, window.btnDeleta, window.btnheader, window.btncrc,
                                 window.Btnlista, window.BtnImagem, window.BtnSobre})
            withPictures += !b->Picture().isNone() && b->caption().isEmpty();
    };
    EXPECT_FALSE(window.startUp({rom}));
    window.shutdown();
    EXPECT_EQ(withPictures, 7);
}

} // namespace quillon::app
