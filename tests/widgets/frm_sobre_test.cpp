/*
 * Drives the about box through its title, layout, links and a hidden animation, which a Shift drag
 * of the mail address onto Picture2 sets off. Most tests call the timer handlers by hand and so
 * advance the sequence step by step: curtain, figures and falling logo under tmrAnim, then twenty
 * credits lines under tmrTexto, and at last a curtain that closes the box when clicked. The
 * fixture puts a recorder in place of the shared link opener for the length of each test. Separate
 * tests check the pictures for green edges and the credits for library names.
 */
#include "widgets/frm_sobre.h"

#include "widgets/cmdx.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quillon::widgets {
namespace {

// Records the links the box hands over instead of opening them.
class AboutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = frmsobre::openLink;
        // The recorder captures this fixture, and openLink outlives it; without the restore in
        // TearDown a later click would call into a destroyed object.
        frmsobre::openLink = [this](const QString& link) { links << link; };
    }
    void TearDown() override { frmsobre::openLink = m_previous; }

    // With a pause scale of 0 the curtain and the credits run without waiting in real time. A test
    // that needs the pauses builds its own box instead.
    std::unique_ptr<frmsobre> shownBox()
    {
        auto box = std::make_unique<frmsobre>(nullptr, ProgramVersion{1, 4, 1});
        box->pauseScale = 0;
        box->show();
        return box;
    }

    QStringList links;

private:
    std::function<void(const QString&)> m_previous;
};

// Sends the event straight to the widget, with the changed button and the held buttons given
// apart, so a test can form states such as a move with nothing held. The point is in the widget's
// own coordinates.
void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods, QPoint at = QPoint(5, 5))
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// A drag of the address with the given button and modifiers, released at a point of the box.
void dragAddress(frmsobre& box, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods,
                 QPoint dropInBox)
{
    // Press and release name the left button in each case; only the move carries the buttons under
    // test.
    sendMouse(box.Label5, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, mods);
    // From the press at 5, 5 this is a shift of just 3 and 1 pixels, and it must be enough to
    // begin a drag.
    sendMouse(box.Label5, QEvent::MouseMove, Qt::NoButton, buttons, mods, QPoint(8, 6));
    // The widget that took the press also gets the release, even outside its bounds, so the drop
    // point is turned into the label's coordinates.
    sendMouse(box.Label5, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, mods,
              box.Label5->mapFrom(&box, dropInBox));
}

QRgb pixelOf(AboutPicture* box, int x, int y)
{
    // The mask drops the alpha byte, so results compare with plain RGB values such as 0 for black.
    return box->image().toImage().pixel(x, y) & 0xFFFFFF;
}

TEST_F(AboutTest, TitleShowsVersionAndRevisionOnlyWhenNotZero)
{
    // A minor number of 0 is still shown, as in 1.0; only a revision of 0 drops out.
    const struct
    {
        ProgramVersion version;
        const char* title;
    } cases[] = {
        {{1, 4, 1}, "About Quillon version 1.4 revision 1"},
        {{1, 0, 0}, "About Quillon version 1.0"},
        {{2, 12, 0}, "About Quillon version 2.12"},
    };
    for (const auto& c : cases) {
        frmsobre box(nullptr, c.version);
        EXPECT_EQ(box.windowTitle(), QLatin1String(c.title));
    }
}

TEST_F(AboutTest, LoadPlacesControlsDrawsPicturesAndTilesTheCurtain)
{
    // The box is never shown here, so these checks cover what construction alone sets up.
    frmsobre box;
    EXPECT_EQ(box.size(), QSize(337, 160));
    EXPECT_EQ(box.Command1->geometry(), QRect(8, 130, 321, 25));
    EXPECT_EQ(box.Command1->caption(), QStringLiteral("OK"));
    EXPECT_EQ(box.Label5->text(), frmsobre::kMailAddress);
    EXPECT_EQ(box.Picture2->toolTip(), QStringLiteral("Web pages about Brazil"));
    // isHidden is asked because isVisible would be false for every child of a box that is not
    // shown.
    EXPECT_TRUE(box.picFundo->isHidden());
    EXPECT_EQ(box.picFundo->pos(), QPoint(0, 0));
    // The key colour is left out, so the box face shows at the picture's green corner.
    const QRgb face = box.palette().color(QPalette::Button).rgb() & 0xFFFFFF;
    EXPECT_EQ(pixelOf(box.Picture1, 0, 0), face);
    EXPECT_NE(pixelOf(box.Picture1, 30, 32), face);
    EXPECT_NE(pixelOf(box.Picture2, 24, 24), face);
    // The curtain is as wide as the panel, with the strip repeated every 33 pixels.
    EXPECT_EQ(box.picCortina->width(), 337);
    // Columns 33 and 330 begin the second and the eleventh strip, so both must match column 0.
    for (int x : {0, 33, 330})
        EXPECT_EQ(pixelOf(box.picCortina, x % 33 + 33 * (x / 33), 40),
                  pixelOf(box.picCortina, x % 33, 40));
    // The width of 337 is ten strips of 33 and 7 columns more, so the last column, 336, must match
    // column 6.
    EXPECT_EQ(pixelOf(box.picCortina, 336, 40), pixelOf(box.picCortina, 336 % 33, 40));
    EXPECT_FALSE(box.picCortina->isEnabled());
    EXPECT_FALSE(box.tmrAnim->isActive());
    EXPECT_FALSE(box.tmrTexto->isActive());
}

TEST_F(AboutTest, PicturesAndAddressOpenTheirLinks)
{
    auto box = shownBox();
    QTest::mouseClick(box->Picture1, Qt::LeftButton);
    QTest::mouseClick(box->Picture2, Qt::LeftButton);
    QTest::mouseClick(box->picmail, Qt::LeftButton);
    // The address is also what a drag picks up, so a press and release in place must still count
    // as a click.
    QTest::mouseClick(box->Label5, Qt::LeftButton);
    const QString mail = QStringLiteral("mailto:") + frmsobre::kMailAddress;
    EXPECT_EQ(links, QStringList({frmsobre::kMakerPage, frmsobre::kBrazilPage, mail, mail}));
    EXPECT_FALSE(box->picFundo->isVisible());
}

TEST_F(AboutTest, OnlyAShiftDragOfTheAddressOntoTheBadgeStartsTheEgg)
{
    const QPoint onBadge(290, 20), elsewhere(150, 40);
    const struct
    {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
        QPoint drop;
        bool starts;
    } cases[] = {
        {Qt::LeftButton, Qt::ShiftModifier, onBadge, true},
        {Qt::RightButton, Qt::ShiftModifier, onBadge, true},
        {Qt::NoButton, Qt::ShiftModifier, onBadge, false},
        {Qt::LeftButton, Qt::NoModifier, onBadge, false},
        {Qt::LeftButton, Qt::ShiftModifier, elsewhere, false},
    };
    for (const auto& c : cases) {
        // Each case gets a new box, as an animation started by one would show in the next.
        auto box = shownBox();
        const QString title = box->windowTitle();
        dragAddress(*box, c.buttons, c.mods, c.drop);
        // The drag has to end with the release, whether or not the drop started anything.
        EXPECT_FALSE(box->isDragging());
        EXPECT_EQ(box->picFundo->isVisible(), c.starts);
        EXPECT_EQ(box->tmrAnim->isActive(), c.starts);
        EXPECT_EQ(box->windowTitle(), c.starts ? QStringLiteral("Quillon's Easter Egg") : title);
        if (c.starts) {
            // The panel is visible but has no height yet; the first animation tick unrolls it.
            EXPECT_EQ(box->picFundo->height(), 0);
            EXPECT_EQ(box->tmrAnim->interval(), 2000);
        }
    }
    // A finished drag is no click on the address.
    EXPECT_TRUE(links.isEmpty());
}

TEST_F(AboutTest, DropOfAnythingElseOnTheBadgeIsIgnored)
{
    auto box = shownBox();
    QLabel other(QStringLiteral("something else"));
    // A label from outside, then two controls of the box itself: being a label or belonging to the
    // box is not enough, the handler must know Label5.
    box->Picture2_DragDrop(&other);
    box->Picture2_DragDrop(box->Label6);
    box->Picture2_DragDrop(box->Command1);
    EXPECT_FALSE(box->picFundo->isVisible());
    EXPECT_FALSE(box->tmrAnim->isActive());
}

TEST_F(AboutTest, AnimationRunsCurtainFiguresAndTheFallingLogo)
{
    auto box = shownBox();
    box->Picture2_DragDrop(box->Label5);
    // This one call carries the curtain all the way down and up again before it returns.
    box->tmrAnim_Timer();
    // The curtain came down, unrolling the panel, and went up to a valance.
    EXPECT_EQ(box->picFundo->height(), 160);
    // At y -142 only the lowest 18 rows of a curtain 160 high reach into the panel.
    EXPECT_EQ(box->picCortina->y(), 18 - 160);
    EXPECT_EQ(box->animationState(), 1);
    EXPECT_TRUE(box->tmrAnim->isActive());
    EXPECT_EQ(box->tmrAnim->interval(), 2000);
    EXPECT_EQ(box->picSEGA->y(), -31);
    EXPECT_EQ(pixelOf(box->picFundo, 5, 100), 0u);

    // Clicking the curtain while it is disabled closes nothing.
    QTest::mouseClick(box->picCortina, Qt::LeftButton, {}, QPoint(100, 150));
    // Point 150 of the curtain lies at y 8 of the panel, in the part still showing, so it is the
    // disabled state that keeps the box open.
    EXPECT_FALSE(box->isClosed());

    box->tmrAnim_Timer();
    EXPECT_EQ(box->animationState(), 2);
    EXPECT_TRUE(box->lookingUp());
    EXPECT_EQ(box->tmrAnim->interval(), 70);

    // Ticks are counted from 1, so a 0 in the other two means not seen yet.
    int ticks = 0, firstTouch = 0, bloodied = 0;
    // The handler stops the timer when the fall is over, which ends the loop; the limit of 100
    // keeps a fall that never ends from hanging the test.
    while (box->tmrAnim->isActive() && ticks < 100) {
        box->tmrAnim_Timer();
        ++ticks;
        if (!firstTouch && box->imgMario->height() < 78)
            firstTouch = ticks;
        if (!bloodied && box->animationState() == 5)
            bloodied = ticks;
        // The second figure's feet stay put while it is squashed.
        if (box->tmrAnim->isActive()) {
            // The top must sink by as much as the height shrinks: a height of 78 puts y at 61, a
            // height of 18 puts it at 121.
            EXPECT_EQ(box->imgMario->y() + box->imgMario->height(), 139);
        }
    }
    EXPECT_EQ(firstTouch, 16);
    EXPECT_EQ(bloodied, 31);
    EXPECT_LE(box->imgMario->height(), 18);
    EXPECT_EQ(box->picSEGA->y() + box->picSEGA->height(), 140);
    // The state is back at its start and the credits timer takes over from here.
    EXPECT_EQ(box->animationState(), 0);
    EXPECT_FALSE(box->lookingUp());
    EXPECT_TRUE(box->tmrTexto->isActive());
    EXPECT_EQ(box->tmrTexto->interval(), 3000);
}

// Every text lblTexto shows while the next credits line moves.
QStringList scrollOneLine(frmsobre& box)
{
    QStringList shown;
    QTimer watch;
    // tmrTexto_Timer lets events run while it moves the line, so a timer without delay can sample
    // the label between the steps.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = box.lblTexto->text();
        // Empty texts and repeats of the last sample are left out, so first and last are the ends
        // of the movement.
        if (!text.isEmpty() && (shown.isEmpty() || shown.last() != text))
            shown << text;
    });
    watch.start();
    box.tmrTexto_Timer();
    return shown;
}

TEST_F(AboutTest, CreditsMoveByParityThenTheClosingCurtainCloses)
{
    auto box = shownBox();
    // Showing the panel and starting the timer by hand goes straight to the credits, without the
    // animation.
    box->picFundo->show();
    box->tmrTexto->start();
    for (int line = 0; line < 20; ++line) {
        const QString text = frmsobre::credits().at(line);
        const QStringList shown = scrollOneLine(*box);
        // With fewer than two texts the first and the last would be the same one and say nothing
        // of the direction; an empty list would have neither.
        ASSERT_GE(shown.size(), 2) << line;
        // A line AB on an even index goes from spaces and AB down to B, on an odd index from B up
        // to spaces and AB.
        if (line % 2 == 0) {
            // Right to left: the front is dropped until only the last character is left.
            EXPECT_TRUE(shown.first().endsWith(text)) << line;
            EXPECT_TRUE(shown.first().startsWith(QLatin1Char(' '))) << line;
            EXPECT_EQ(shown.last(), text.right(1)) << line;
        } else {
            // Left to right: grows from the last character until the line stands whole.
            EXPECT_EQ(shown.first(), text.right(1)) << line;
            EXPECT_TRUE(shown.last().endsWith(text)) << line;
            EXPECT_TRUE(shown.last().startsWith(QLatin1Char(' '))) << line;
        }
        EXPECT_TRUE(box->lblTexto->text().isEmpty());
        EXPECT_EQ(box->creditsLine(), (line + 1) % 20);
    }
    EXPECT_FALSE(box->tmrTexto->isActive());
    // Only after the last line is the curtain enabled, which is what makes the click below close
    // the box.
    EXPECT_TRUE(box->picCortina->isEnabled());
    EXPECT_EQ(box->picCortina->y(), 2);
    EXPECT_EQ(box->picCortina->cursor().shape(), Qt::UpArrowCursor);
    QTest::mouseClick(box->picCortina, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(box->isClosed());
    EXPECT_EQ(box->result(), QDialog::Accepted);
}

// Every picture drawn with pure green as its transparent colour has only exact green around its
// figure: an edge pixel next to the key that is still plainly green would show as a fringe.
TEST(AboutPictures, KeyedPicturesHaveNoGreenFringe)
{
    QStringList pictures = {QStringLiteral(":/about/sonic3d.png"),
                            QStringLiteral(":/about/brasil.png"),
                            QStringLiteral(":/about/carta.png"), QStringLiteral(":/panes/joy.xpm")};
    // The folder is listed at run time, so an icon added to it is checked without a change here.
    for (const QString& icon : QDir(QStringLiteral(":/icons")).entryList())
        pictures << QStringLiteral(":/icons/") + icon;
    const QRgb key = qRgb(0, 255, 0);
    for (const QString& name : pictures) {
        // RGB32 pixels read back with an alpha of 255, as qRgb sets it, so the comparison with key
        // depends on the colour alone.
        const QImage image = QImage(name).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        auto touchesKey = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The block of nine includes the pixel itself, which does no harm because the
                    // count below leaves out key pixels. Neighbours beyond the edge are skipped.
                    const QPoint n(x + dx, y + dy);
                    if (image.rect().contains(n) && (image.pixel(n) & 0xFFFFFF) == (key & 0xFFFFFF))
                        return true;
                }
            return false;
        };
        int fringe = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Green must lead the stronger of red and blue by 48: 100, 200, 90 leads by 100
                // and counts, 200, 220, 180 leads by 20 and does not.
                const bool greenish = qGreen(c) - std::max(qRed(c), qBlue(c)) >= 48;
                fringe += c != key && greenish && touchesKey(x, y);
            }
        EXPECT_EQ(fringe, 0) << name.toStdString();
    }
}

// The thanks name the libraries the program is built on, and only those.
TEST(AboutCredits, ThankTheLibrariesInUse)
{
    // The line breaks keep the end of one line and the start of the next from forming a name
    // together.
    const QString all = frmsobre::credits().join(QLatin1Char('\n'));
    ASSERT_EQ(frmsobre::credits().size(), 20);
    for (const char* library : {"Qt", "libzip", "SQLite", "libsodium"})
        EXPECT_TRUE(all.contains(QLatin1String(library))) << library;
    EXPECT_FALSE(all.contains(QLatin1String("unzip"), Qt::CaseInsensitive));
}

TEST_F(AboutTest, ACreditsTickWhileALineMovesStartsNoSecondLine)
{
    auto box = shownBox();
    box->picFundo->show();
    bool again = false;
    QTimer nested;
    nested.setInterval(0);
    QObject::connect(&nested, &QTimer::timeout, [&] {
        // The timer fires on every pass of the event loop, so the flag limits it to one nested
        // call. It is set first, in case that call lets events run as well.
        if (!again) {
            again = true;
            box->tmrTexto_Timer();
        }
    });
    nested.start();
    box->tmrTexto_Timer();
    // Shows that the nested call took place; without it the next check would pass even if no tick
    // came during the move.
    EXPECT_TRUE(again);
    // The index went from 0 to 1, not to 2: the nested call returned without moving a line.
    EXPECT_EQ(box->creditsLine(), 1);
}

TEST_F(AboutTest, OkDuringAPauseEndsTheStepWithoutTouchingTheBox)
{
    // Built without shownBox, so the pause scale keeps its default and the step takes real time to
    // interrupt.
    auto box = std::make_unique<frmsobre>();
    box->show();
    box->Picture2_DragDrop(box->Label5);
    // Fires while tmrAnim_Timer below is still waiting inside its step. With the box as context,
    // the call is dropped if the box is gone.
    QTimer::singleShot(150, box.get(), [&] { QTest::mouseClick(box->Command1, Qt::LeftButton); });
    QElapsedTimer clock;
    clock.start();
    box->tmrAnim_Timer();
    // The step must give up soon after the click at 150 ms instead of playing to its end.
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_TRUE(box->isClosed());
    EXPECT_FALSE(box->isVisible());
    // The curtain stopped on its way down; no timer runs on.
    EXPECT_LT(box->picCortina->y(), 0);
    EXPECT_FALSE(box->tmrAnim->isActive());
    EXPECT_FALSE(box->tmrTexto->isActive());
}

TEST_F(AboutTest, EnterEscapeAndSpaceCloseTheBoxWhereverTheFocusIs)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        auto box = shownBox();
        QApplication::setActiveWindow(box.get());
        // A CmdX clicks on Space but not on Return, so with the focus here the box itself has to
        // act on Return.
        box->Command1->setFocus();
        QTest::keyClick(box->Command1, key);
        EXPECT_TRUE(box->isClosed());
        EXPECT_FALSE(box->isVisible());
    }
}

TEST_F(AboutTest, ResourcesAreFoundWithoutRegardToCase)
{
    for (const char* name :
         {"SONIC3D", "brasil", "Carta", "cortina", "SEGAO", "segaosangue", "sonic-parado",
          "sonicima", "sonic-comemora", "mario", "MarioCima", "Lupa"})
        EXPECT_FALSE(aboutResource(QLatin1String(name)).isNull()) << name;
    // One strip is 33 wide, the step at which the curtain repeats it, and as high as the box.
    EXPECT_EQ(aboutResource(QStringLiteral("cortina")).size(), QSize(33, 160));
    // An unknown name gives a null picture, which callers can test for.
    EXPECT_TRUE(aboutResource(QStringLiteral("nothing")).isNull());
}

} // namespace
} // namespace quillon::widgets
