#include "widgets/picture_effects.h"

#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <functional>

using namespace quillon::widgets;
using quillon::platform::OleColor;

namespace {

constexpr QRgb kDest = 0xFF3060A0;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGrey = 0xFF808080;

QImage filled(int size, QRgb color)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The destination after one draw into a 20 x 20 image of kDest at (2, 2).
QImage drawn(const std::function<void(QPainter&)>& draw)
{
    QImage dest = filled(20, kDest);
    QPainter painter(&dest);
    draw(painter);
    painter.end();
    return dest;
}

} // namespace

TEST(PictureEffects, TransparentDrawsLeaveOutTheKeyColour)
{
    QImage redOnGreen = filled(16, kGreen);
    redOnGreen.setPixel(5, 6, kRed);
    QImage iconImage = filled(16, 0x00000000);
    iconImage.setPixel(7, 7, kRed);
    iconImage.setPixel(8, 8, kGreen); // an icon pixel of the key colour is left out too

    struct Case
    {
        const char* name;
        StdPicture picture;
        QRgb at57, at22, at99, at1010; // destination pixels at (x, y) of the 20 x 20 image
    };
    const Case cases[] = {
        {"key absent: opaque copy", StdPicture::bitmap(filled(16, kRed)), kRed, kRed, kRed, kRed},
        {"green background shows the destination", StdPicture::bitmap(redOnGreen), kDest, kDest,
         kDest, kDest},
        {"no picture", StdPicture(), kDest, kDest, kDest, kDest},
        {"other kind", StdPicture::other(QPixmap::fromImage(filled(16, kRed))), kDest, kDest, kDest,
         kDest},
        {"icon: transparent parts show the destination",
         StdPicture::icon(QPixmap::fromImage(iconImage)), kDest, kDest, kRed, kDest},
    };
    for (const Case& c : cases) {
        const QImage dest = drawn([&](QPainter& p) {
            DrawPictureTransparent(p, 2, 2, 16, 16, c.picture, 0, 0, 0x00FF00);
        });
        EXPECT_EQ(dest.pixel(5, 7), c.at57) << c.name;
        EXPECT_EQ(dest.pixel(2, 2), c.at22) << c.name;
        EXPECT_EQ(dest.pixel(9, 9), c.at99) << c.name;
        EXPECT_EQ(dest.pixel(10, 10), c.at1010) << c.name;
        EXPECT_EQ(dest.pixel(0, 0), kDest) << c.name; // outside the rectangle
    }
    // The red pixel of the green-backed bitmap lands at (2 + 5, 2 + 6).
    const QImage dest = drawn([&](QPainter& p) {
        DrawPictureTransparent(p, 2, 2, 16, 16, StdPicture::bitmap(redOnGreen), 0, 0, 0x00FF00);
    });
    EXPECT_EQ(dest.pixel(7, 8), kRed);
}

TEST(PictureEffects, BlitTransparentTakesTheSourceOffsetAndClipsToTheRectangle)
{
    QImage source = filled(16, kGreen);
    source.setPixel(4, 4, kRed);
    source.setPixel(0, 0, kBlack); // outside the 4 x 4 rectangle taken from (2, 2)
    const QImage dest =
        drawn([&](QPainter& p) { BlitTransparent(p, 10, 10, 4, 4, source, 2, 2, 0x00FF00); });
    EXPECT_EQ(dest.pixel(12, 12), kRed);
    int changed = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            changed += dest.pixel(x, y) != kDest;
    EXPECT_EQ(changed, 1);
}

TEST(PictureEffects, SystemKeyColourIsTranslatedThroughThePalette)
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    QImage source = filled(4, qRgb(0x12, 0x34, 0x56));
    source.setPixel(1, 1, kRed);
    const QImage dest = drawn(
        [&](QPainter& p) { BlitTransparent(p, 0, 0, 4, 4, source, 0, 0, 0x8000000F, &palette); });
    EXPECT_EQ(dest.pixel(0, 0), kDest);
    EXPECT_EQ(dest.pixel(1, 1), kRed);
}

TEST(PictureEffects, DisabledEmbossesOnlyDarkPixels)
{
    QPalette palette;
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Dark, QColor(kGrey));
    const OleColor highlight = 0x80000014, shadow = 0x80000010;

    // All light: unchanged (pale yellow and light grey are nearer white).
    QImage light = filled(16, kWhite);
    light.setPixel(2, 2, qRgb(255, 255, 128));
    light.setPixel(3, 3, qRgb(200, 200, 200));
    QImage dest = drawn([&](QPainter& p) {
        DrawPictureDisabled(p, 2, 2, 16, 16, light, 0, 0, 0x00FF00, highlight, shadow, &palette);
    });
    EXPECT_EQ(dest, filled(20, kDest));

    // One black pixel at (3, 3): shadow there, highlight at (4, 4), nothing else.
    QImage onePixel = filled(16, kWhite);
    onePixel.setPixel(3, 3, kBlack);
    dest = drawn([&](QPainter& p) {
        DrawPictureDisabled(p, 2, 2, 16, 16, onePixel, 0, 0, 0x00FF00, highlight, shadow, &palette);
    });
    QImage expected = filled(20, kDest);
    expected.setPixel(5, 5, kGrey);
    expected.setPixel(6, 6, kWhite);
    EXPECT_EQ(dest, expected);

    // Pure green is dark by distance but, as the key, stays out; a dark pixel on the last row
    // and column has its highlight clipped; the shadow wins over a neighbour's highlight.
    QImage mixed = filled(16, kGreen);
    mixed.setPixel(15, 15, kBlack);
    mixed.setPixel(0, 0, kBlack);
    mixed.setPixel(1, 1, qRgb(0, 0, 128));
    dest = drawn([&](QPainter& p) {
        DrawPictureDisabled(p, 2, 2, 16, 16, mixed, 0, 0, 0x00FF00, highlight, shadow, &palette);
    });
    expected = filled(20, kDest);
    expected.setPixel(17, 17, kGrey);
    expected.setPixel(2, 2, kGrey);
    expected.setPixel(3, 3, kGrey);
    expected.setPixel(4, 4, kWhite);
    EXPECT_EQ(dest, expected);
}

// A pixel is dark when it is nearer black than white (squared distances over the three
// channels): mid grey parts at 127 and 128, and a channel's one step either way decides.
TEST(PictureEffects, DisabledTakesThePixelsNearerBlackThanWhite)
{
    const struct
    {
        QRgb pixel;
        bool dark;
    } cases[] = {
        {qRgb(127, 127, 127), true},  {qRgb(128, 128, 128), false}, {qRgb(128, 127, 127), true},
        {qRgb(127, 128, 128), false}, {qRgb(255, 0, 0), true},      {qRgb(0, 0, 255), true},
        {qRgb(255, 255, 0), false},   {qRgb(0, 255, 255), false},   {qRgb(0, 0, 0), true},
        {qRgb(255, 255, 255), false},
    };
    for (const auto& c : cases) {
        QImage source = filled(4, kWhite);
        source.setPixel(1, 1, c.pixel);
        const QImage dest = drawn([&](QPainter& p) {
            DrawPictureDisabled(p, 0, 0, 4, 4, source, 0, 0, 0x00FF00, 0x000000, 0x0000FF);
        });
        EXPECT_EQ(dest.pixel(1, 1) == kRed, c.dark) << std::hex << c.pixel;
        EXPECT_EQ(dest.pixel(2, 2) == kBlack, c.dark) << std::hex << c.pixel;
    }
}

TEST(PictureEffects, DisabledWithBlackHighlightAndRedShadow)
{
    QImage onePixel = filled(8, kWhite);
    onePixel.setPixel(1, 1, kBlack);
    const QImage dest = drawn([&](QPainter& p) {
        DrawPictureDisabled(p, 0, 0, 8, 8, onePixel, 0, 0, 0x00FF00, 0x000000, 0x0000FF);
    });
    EXPECT_EQ(dest.pixel(1, 1), kRed);
    EXPECT_EQ(dest.pixel(2, 2), kBlack);
    EXPECT_EQ(dest.pixel(3, 3), kDest);
}
