#include "widgets/cmdx.h"
#include "widgets/window_under_cursor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quillon::widgets {

namespace {

constexpr QRgb kFace = 0xC0C0C0;
constexpr QRgb kLight = 0xDFDFDF; // halfway between face and highlight
constexpr QRgb kHighlight = 0xFFFFFF;
constexpr QRgb kShadow = 0x808080;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kGray = 0x707070;

// The classic grey scheme, so the light colour is 223, 223, 223.
QPalette classicPalette()
{
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Button, QColor(kFace));
        p.setColor(group, QPalette::Light, QColor(kHighlight));
        p.setColor(group, QPalette::Dark, QColor(kShadow));
        p.setColor(group, QPalette::ButtonText, Qt::black);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(kGray));
    return p;
}

// A window with the classic palette holding one button; the cursor seam answers `under`.
struct Fixture
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    CmdX* button = nullptr;
    QWidget* under = nullptr;

    explicit Fixture(const PropertyBag& bag = {}, QSize size = QSize(75, 25))
    {
        window->setPalette(classicPalette());
        window->resize(200, 100);
        button = new CmdX(window.get());
        button->ReadProperties(bag);
        button->setGeometry(QRect(QPoint(10, 10), size));
        setWidgetAtCursorProbe([this] { return under; });
    }
    ~Fixture() { setWidgetAtCursorProbe({}); }

    void showActive()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QImage face() const { return button->hdc().toImage(); }
    QRgb pixel(int x, int y) const { return face().pixel(x, y) & 0xFFFFFF; }
    void hover()
    {
        under = button;
        button->tick();
    }
    void leave()
    {
        under = nullptr;
        button->tick();
    }
};

PropertyBag captionBag(const QString& caption, int borda = 2)
{
    return PropertyBag{{"Caption", caption}, {"Borda", borda}, {"MaskColor", 0}};
}

// Count of pixels of exactly this colour inside the ring area.
int countColor(const QImage& image, QRgb color, int inset = 2)
{
    int n = 0;
    for (int y = inset; y < image.height() - inset; ++y)
        for (int x = inset; x < image.width() - inset; ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == color;
    return n;
}

} // namespace

TEST(CmdX, CaptionRuleSplitsDisplayTextAndAccessKeys)
{
    struct Case
    {
        QString caption, display, keys;
    } cases[] = {
        {"Cance&l", "Cancel", "l"}, {"&Save!", "Save!", "S"}, {"A&&B", "AB", "&B"},
        {"End&", "End", ""},        {"Done", "Done", ""},     {"&a&b", "ab", "ab"},
    };
    for (const Case& c : cases) {
        CmdX button;
        button.setCaption(c.caption);
        EXPECT_EQ(button.caption(), c.caption);
        EXPECT_EQ(button.displayCaption(), c.display) << c.caption.toStdString();
        EXPECT_EQ(button.accessKeys(), c.keys) << c.caption.toStdString();
    }
    // The stored access keys, read after the caption, replace the derived ones.
    CmdX stored;
    stored.ReadProperties({{"Caption", "Done"}, {"AcessKeys", "D"}});
    EXPECT_EQ(stored.displayCaption(), "Done");
    EXPECT_EQ(stored.accessKeys(), "D");
}

TEST(CmdX, PropertiesRoundTripWithDefaultsLeftOut)
{
    CmdX fresh;
    fresh.ReadProperties({});
    EXPECT_EQ(fresh.caption(), "CmdX");
    EXPECT_EQ(fresh.BorderWidth(), 2);
    EXPECT_EQ(fresh.MaskColor(), 0u);
    EXPECT_EQ(fresh.Interval(), 300);
    PropertyBag written;
    fresh.WriteProperties(written);
    EXPECT_EQ(written.names(), QStringList({"Borda", "MaskColor"}));
    EXPECT_EQ(written.ReadProperty("Borda").toInt(), 2);

    // Names match without regard to case; what is written comes back in the stored order.
    QFont big = QApplication::font();
    big.setPointSizeF(13.5);
    const PropertyBag design{{"backcolor", 0xFF},     {"caption", "&Go"}, {"font", big},
                             {"forecolor", 0xFF0000}, {"interval", 500},  {"mousepointer", 5},
                             {"enabled", false},      {"acesskeys", "G"}, {"borda", 1},
                             {"maskcolor", 0x00FF00}};
    CmdX button;
    button.ReadProperties(design);
    EXPECT_EQ(button.BackColor(), 0xFFu);
    EXPECT_EQ(button.FontSize(), 13.5f);
    EXPECT_FALSE(button.Enabled());
    EXPECT_EQ(button.cursor().shape(), Qt::SizeAllCursor);
    PropertyBag out;
    button.WriteProperties(out);
    EXPECT_EQ(out.names(),
              QStringList({"BackColor", "Caption", "FontSize", "Font", "ForeColor", "Interval",
                           "MousePointer", "Enabled", "AcessKeys", "Borda", "MaskColor"}));
    CmdX copy;
    copy.ReadProperties(out);
    EXPECT_EQ(copy.caption(), "&Go");
    EXPECT_EQ(copy.FontSize(), 13.5f);
    EXPECT_EQ(copy.ForeColor(), 0xFF0000u);
    EXPECT_EQ(copy.Interval(), 500);
    EXPECT_EQ(copy.BorderWidth(), 1);
    EXPECT_EQ(copy.MaskColor(), 0x00FF00u);
    EXPECT_FALSE(copy.Enabled());

    // A lone FontSize is overridden by the Font read after it (the container's font).
    CmdX sizeOnly;
    sizeOnly.ReadProperties({{"FontSize", 13.5}});
    EXPECT_EQ(sizeOnly.FontSize(), float(QApplication::font().pointSizeF()));
}

TEST(CmdX, LooksFollowTheRingRules)
{
    Fixture f(captionBag("OK"));
    f.showActive();
    EXPECT_EQ(f.button->lightColor(), platform::oleRgb(223, 223, 223));
    const int w = 75, h = 25;
    // Normal, border 2: one ring, light top and left, shadow bottom and right.
    f.leave();
    EXPECT_EQ(f.pixel(5, 0), kLight);
    EXPECT_EQ(f.pixel(0, 5), kLight);
    EXPECT_EQ(f.pixel(w - 1, 0), kLight);
    EXPECT_EQ(f.pixel(5, h - 1), kShadow);
    EXPECT_EQ(f.pixel(w - 1, 5), kShadow);
    EXPECT_EQ(f.pixel(1, 1), kFace);
    // The caption is drawn centred, without underline.
    const QFontMetrics metrics(f.button->font());
    const int tw = metrics.horizontalAdvance("OK");
    const QImage normal = f.face();
    int left = w, right = -1;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x)
            if ((normal.pixel(x, y) & 0xFFFFFF) != kFace) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GE(left, (w - tw) / 2 - 1);
    EXPECT_LE(right, (w - tw) / 2 + tw + 1);

    // Hover: that ring one pixel in, outer ring in highlight and black.
    f.hover();
    EXPECT_EQ(f.pixel(5, 0), kHighlight);
    EXPECT_EQ(f.pixel(0, 5), kHighlight);
    EXPECT_EQ(f.pixel(5, 1), kLight);
    EXPECT_EQ(f.pixel(5, h - 1), kBlack);
    EXPECT_EQ(f.pixel(w - 1, 5), kBlack);
    EXPECT_EQ(f.pixel(5, h - 2), kShadow);
    EXPECT_EQ(f.pixel(w - 1, 0), kHighlight); // the right edge starts one row down

    // Pressed: shadow inside black on top and left, light inside highlight on bottom and right.
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.pixel(5, 0), kBlack);
    EXPECT_EQ(f.pixel(5, 1), kShadow);
    EXPECT_EQ(f.pixel(5, h - 1), kHighlight);
    EXPECT_EQ(f.pixel(5, h - 2), kLight);
    // The release draws the hover look.
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.pixel(5, 0), kHighlight);

    // Border 3, hover: rings 1 and 2 light and shadow, then the outer ring.
    f.button->setBorderWidth(3);
    f.leave();
    f.hover();
    EXPECT_EQ(f.pixel(5, 0), kHighlight);
    EXPECT_EQ(f.pixel(5, 1), kLight);
    EXPECT_EQ(f.pixel(5, 2), kLight);
    EXPECT_EQ(f.pixel(5, h - 3), kShadow);
    EXPECT_EQ(f.pixel(5, h - 1), kBlack);
    // Border 0: no ring in any look.
    f.button->setBorderWidth(0);
    EXPECT_EQ(f.pixel(0, 0), kFace);
}

TEST(CmdX, ToolbarPictureWithGreenMask)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setPixel(0, 0, qRgb(0, 255, 0));
    Fixture f({{"Caption", ""}, {"Borda", 1}, {"MaskColor", 0x00FF00}}, QSize(20, 20));
    f.button->setPicture(StdPicture::bitmap(picture));
    f.showActive();
    f.leave();
    EXPECT_EQ(f.pixel(2, 2), kFace); // the green corner is left out
    EXPECT_EQ(f.pixel(3, 2), 0xFF0000u);
    EXPECT_EQ(f.pixel(17, 17), 0xFF0000u);
    EXPECT_EQ(f.pixel(18, 18), kFace);
    EXPECT_EQ(f.pixel(0, 0), kFace); // normal: no ring
    f.hover();
    EXPECT_EQ(f.pixel(5, 0), kLight);
    EXPECT_EQ(f.pixel(5, 19), kShadow);
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.pixel(5, 0), kShadow);
    EXPECT_EQ(f.pixel(5, 19), kLight);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(5, 5));

    // A caption under the picture: its cell starts 3 pixels below the picture.
    Fixture g({{"Caption", "Go"}, {"Borda", 2}}, QSize(60, 60));
    g.button->setPicture(StdPicture::bitmap(picture));
    g.leave();
    const int th = QFontMetrics(g.button->font()).height();
    const int top = (60 - th - 16 + 3) / 2;
    EXPECT_EQ(g.pixel(30, top), 0xFF0000u);
    EXPECT_EQ(g.pixel(30, top - 1), kFace);
    EXPECT_EQ(g.pixel(30, top + 16), kFace);
}

TEST(CmdX, AccessKeyIsUnderlinedOnTheBottomRowOfTheCell)
{
    // As stored: the access keys beside the caption (a bag without them underlines nothing).
    Fixture f({{"Caption", "&Create!"}, {"AcessKeys", "C"}}, QSize(90, 30));
    f.leave();
    const QFontMetrics metrics(f.button->font());
    const int x0 = (90 - metrics.horizontalAdvance("Create!")) / 2;
    const int y1 = (30 - metrics.height()) / 2 + metrics.height() - 1;
    const int cw = metrics.horizontalAdvance("C");
    for (int x = x0; x < x0 + cw; ++x)
        EXPECT_EQ(f.pixel(x, y1), kBlack) << x;
    EXPECT_NE(f.pixel(x0 + cw + 1, y1), kBlack);
}

TEST(CmdX, DisabledLookIsEmbossed)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(3, 3, qRgb(0, 0, 0));
    picture.setPixel(8, 8, qRgb(0, 255, 0)); // green never embosses
    Fixture f(captionBag("&Save"), QSize(80, 60));
    f.button->setPicture(StdPicture::bitmap(picture));
    f.button->setEnabled(false);
    f.leave();
    const QImage face = f.face();
    EXPECT_EQ(countColor(face, kBlack), 0); // no caption colour, no underline
    EXPECT_GT(countColor(face, kHighlight), 0);
    EXPECT_GT(countColor(face, kGray), 0);
    const int th = QFontMetrics(f.button->font()).height();
    const int px = (80 - 16) / 2, py = (60 - th - 16 + 3) / 2;
    EXPECT_EQ(f.pixel(px + 3, py + 3), kShadow);
    EXPECT_EQ(f.pixel(px + 4, py + 4), kHighlight);
    EXPECT_EQ(f.pixel(px + 8, py + 8), kFace);
    EXPECT_EQ(f.pixel(px, py), kFace);
}

TEST(CmdX, HoverNeedsTheActiveWindowAndFollowsEnabled)
{
    Fixture f(captionBag("OK"));
    f.showActive();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    f.hover(); // over the button, but its window is not active
    EXPECT_EQ(f.pixel(5, 0), kLight);

    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    f.button->tick();
    EXPECT_EQ(f.pixel(5, 0), kHighlight);
    const QImage hoverFace = f.face();
    f.button->tick(); // nothing changed: nothing redrawn
    EXPECT_EQ(f.face(), hoverFace);

    // Disabled under a still mouse: the next tick draws the disabled normal look.
    f.button->setEnabled(false);
    f.button->tick();
    EXPECT_EQ(f.pixel(5, 0), kLight);
    EXPECT_GT(countColor(f.face(), kGray), 0);
    // Also when the button is disabled through its window.
    f.button->setEnabled(true);
    f.button->tick();
    EXPECT_EQ(f.pixel(5, 0), kHighlight);
    f.window->setEnabled(false);
    f.button->tick();
    EXPECT_EQ(f.pixel(5, 0), kLight);
}

TEST(CmdX, PictureSetLaterShowsAtTheNextDraw)
{
    Fixture f(captionBag(""), QSize(20, 20));
    f.showActive();
    f.leave();
    const QImage before = f.face();
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    f.button->setPicture(StdPicture::bitmap(picture));
    f.button->tick();
    EXPECT_EQ(f.face(), before);
    f.button->resize(21, 20);
    EXPECT_EQ(f.pixel(10, 10), 0xFF0000u);
}

TEST(CmdX, ClickRuleWithMouseAndSizingFrame)
{
    Fixture f(captionBag("OK"));
    f.showActive();
    QSignalSpy clicks(f.button, &CmdX::Click);
    QSignalSpy downs(f.button, &CmdX::MouseDown);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs.at(0).at(0).toInt(), 1);
    EXPECT_EQ(downs.at(0).at(2).toFloat(), 5.0f);

    QTest::mouseClick(f.button, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(150, 5));
    QTest::keyClick(f.button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);

    // The Ctrl press that puts the frame on still clicks; the one that takes it off does not;
    // the next one clicks again.
    bool framed = false;
    CmdX::setSizeFrameTest([&](const QWidget* w) { return framed && w == f.button; });
    QObject::connect(f.button, &CmdX::MouseDown, [&](int, int shift, float, float) {
        if (shift & 2)
            framed = !framed;
    });
    QTest::mouseClick(f.button, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_TRUE(framed);
    EXPECT_EQ(clicks.count(), 2);
    QTest::mouseClick(f.button, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_FALSE(framed);
    EXPECT_EQ(clicks.count(), 2);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 3);
    CmdX::setSizeFrameTest({});

    f.button->setEnabled(false);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 3);
}

TEST(CmdX, StoredAccessKeysActivateOnlyWhileEnabled)
{
    Fixture f({{"Caption", "Done"}, {"AcessKeys", "D"}});
    f.showActive();
    QSignalSpy clicks(f.button, &CmdX::Click);
    QTest::keyClick(f.window.get(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);
    // A caption set later moves the underline but registers no new key.
    f.button->setCaption("&Quit");
    EXPECT_EQ(f.button->accessKeys(), "Q");
    QTest::keyClick(f.window.get(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);
    QTest::keyClick(f.window.get(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 2);
    f.button->setEnabled(false);
    QTest::keyClick(f.window.get(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(CmdX, KeyEventsArePassedOn)
{
    Fixture f(captionBag("OK"));
    f.showActive();
    f.button->setFocus();
    QSignalSpy downs(f.button, &CmdX::KeyDown);
    QSignalSpy presses(f.button, &CmdX::KeyPress);
    QSignalSpy ups(f.button, &CmdX::KeyUp);
    QTest::keyClick(f.button, Qt::Key_A, Qt::ShiftModifier); // Shift down, A down, A up, Shift up
    ASSERT_EQ(downs.count(), 2);
    EXPECT_EQ(downs.at(0).at(0).toInt(), 16);
    EXPECT_EQ(downs.at(1).at(0).toInt(), 65);
    EXPECT_EQ(downs.at(1).at(1).toInt(), 1);
    EXPECT_EQ(ups.count(), 2);
    QTest::keyClick(f.button, 'x');
    ASSERT_EQ(presses.count(), 2);
    EXPECT_EQ(presses.at(1).at(0).toInt(), 'x');
}

// Space presses the focused button: the pressed look while it is down, the click when it is
// released on the button. Enter does not click; neither does a disabled button, nor a Space
// whose release comes after the focus went elsewhere.
TEST(CmdX, SpacePressesTheFocusedButton)
{
    Fixture f(captionBag("OK"));
    f.showActive();
    f.leave();
    f.button->setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(f.button, &CmdX::Click);
    QSignalSpy downs(f.button, &CmdX::KeyDown);
    QTest::keyPress(f.button, Qt::Key_Space);
    EXPECT_EQ(f.pixel(5, 0), kBlack) << "pressed look";
    EXPECT_EQ(downs.count(), 1) << "the key event goes on as well";
    QTest::keyPress(f.button, Qt::Key_Space, Qt::NoModifier, -1); // auto-repeat while held
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyRelease(f.button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(f.pixel(5, 0), kLight) << "normal look again";

    QTest::keyClick(f.button, Qt::Key_Return);
    QTest::keyClick(f.button, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(clicks.count(), 1);

    auto* other = new QWidget(f.window.get());
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    QTest::keyPress(f.button, Qt::Key_Space);
    other->setFocus();
    QTest::keyRelease(f.button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(f.pixel(5, 0), kLight);

    f.button->setFocus();
    f.button->setEnabled(false);
    QTest::keyClick(f.button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(CmdX, KeyboardFocusShowsAFrameOverTheFace)
{
    Fixture f(captionBag("OK"));
    f.showActive();
    f.leave();
    const QImage face = f.face().convertToFormat(QImage::Format_RGB32);
    auto shown = [&] { return f.button->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    f.button->clearFocus(); // activation may have given it the focus already
    EXPECT_EQ(shown(), face);
    f.button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(f.button->hasFocus());
    EXPECT_NE(shown(), face);
    EXPECT_EQ(f.face().convertToFormat(QImage::Format_RGB32), face); // the face itself is kept
    f.button->clearFocus();
    f.button->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(shown(), face);
}

TEST(CmdX, HoverTimerRunsOnlyWhileThePointerIsOverTheButton)
{
    Fixture f(captionBag("OK"));
    f.showActive();
    EXPECT_TRUE(f.button->hoverTimerActive()); // the first tick draws the face
    f.leave();
    EXPECT_FALSE(f.button->hoverTimerActive());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(15, 15));
    QCoreApplication::sendEvent(f.button, &enter);
    EXPECT_TRUE(f.button->hoverTimerActive());
    f.hover();
    EXPECT_EQ(f.pixel(5, 0), kHighlight);
    EXPECT_TRUE(f.button->hoverTimerActive());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(f.button, &leave);
    f.leave(); // the tick after the leave draws the normal look, then the timer sleeps
    EXPECT_EQ(f.pixel(5, 0), kLight);
    EXPECT_FALSE(f.button->hoverTimerActive());

    // An Enabled change away from the pointer still gets its redraw at the next tick.
    f.button->setEnabled(false);
    EXPECT_TRUE(f.button->hoverTimerActive());
    f.leave();
    EXPECT_GT(countColor(f.face(), kGray), 0);
    EXPECT_FALSE(f.button->hoverTimerActive());
}

TEST(CmdX, IntervalZeroStopsTheHoverTimer)
{
    Fixture f(captionBag("OK"));
    QSignalSpy ticks(f.button, &CmdX::Timer);
    f.button->setInterval(10);
    QTest::qWait(80);
    EXPECT_GT(ticks.count(), 0);
    f.button->setInterval(0);
    ticks.clear();
    QTest::qWait(50);
    EXPECT_EQ(ticks.count(), 0);
}

} // namespace quillon::widgets
