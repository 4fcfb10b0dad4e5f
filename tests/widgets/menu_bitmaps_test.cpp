/*
 * Checks bevel drawing, dialog centring and menu pictures by reading pixels, positions and action
 * state back from Qt objects. The bevel cases draw into a small image in memory, the centring
 * cases run through a table, and the menu cases use a real menu bar and an icon loaded from the
 * resources. Each test builds its own objects, so none depends on another having run. The menu bar
 * test creates widgets and a pixmap, so a QApplication must exist before it starts.
 */
#include "widgets/menu_bitmaps.h"

#include <QAction>
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

namespace quillon::widgets {

namespace {

// Opaque, because pixel() returns the alpha byte too and the comparisons cover all 32 bits.
constexpr QRgb kBack = 0xFF102030;
constexpr platform::OleColor kLightOle = 0xFFFFFF;
constexpr platform::OleColor kDarkOle = 0x0000FF; // red, blue in the high byte

// Each call starts from a fresh image, so a pixel still equal to kBack was not drawn on. With
// right left at -1 the frame spans the full width.
QImage bevel(int depth, int offset = 0, int right = -1)
{
    QImage image(10, 8, QImage::Format_ARGB32);
    image.fill(kBack);
    QPainter painter(&image);
    DrawBevel(painter, image.size(), depth, kLightOle, kDarkOle, offset, right);
    return image;
}

} // namespace

TEST(MenuBitmaps, BevelDrawsNestedFramesWithoutEndPoints)
{
    EXPECT_EQ(bevel(0), [] {
        QImage i(10, 8, QImage::Format_ARGB32);
        i.fill(kBack);
        return i;
    }());

    // Row by row: L light, D dark, . untouched.
    const char* expected[] = {
        "LLLLLLLLLL", //
        "LLLLLLLLLD", //
        "LL......DD", //
        "LL......DD", //
        "LL......DD", //
        "LL......DD", //
        "LDDDDDDDDD", //
        "DDDDDDDDDD", //
    };
    const QImage two = bevel(2);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            // QRgb keeps red above green and blue, the reverse of OleColor, so kDarkOle 0x0000FF
            // is expected as 0xFFFF0000.
            const QRgb want = expected[y][x] == 'L'   ? 0xFFFFFFFF
                              : expected[y][x] == 'D' ? 0xFFFF0000
                                                      : kBack;
            EXPECT_EQ(two.pixel(x, y), want) << x << "," << y;
        }
    }

    // An offset frame with its own right edge: columns 3..6 only.
    const QImage framed = bevel(1, 3, 7);
    EXPECT_EQ(framed.pixel(2, 0), kBack);
    EXPECT_EQ(framed.pixel(3, 0), 0xFFFFFFFF);
    EXPECT_EQ(framed.pixel(3, 6), 0xFFFFFFFF);
    EXPECT_EQ(framed.pixel(6, 3), 0xFFFF0000);
    // The offset shifts the frame sideways only: its bottom line is still on row 7.
    EXPECT_EQ(framed.pixel(4, 7), 0xFFFF0000);
    EXPECT_EQ(framed.pixel(7, 3), kBack);
}

// Half the size difference is added to the main window's corner. In the first case 299 / 2 gives
// 149, so y is 199; in the third -203 / 2 gives -101, so x is -1, where rounding down would give
// -2.
TEST(MenuBitmaps, CentringTruncatesTowardZero)
{
    struct Case
    {
        QRect main;
        QSize dialog;
        QPoint at;
    } cases[] = {
        {{100, 50, 600, 400}, {200, 101}, {300, 199}},
        {{100, 50, 600, 400}, {601, 400}, {100, 50}}, // -1 / 2 is 0
        {{100, 50, 600, 400}, {803, 600}, {-1, -50}}, // larger: negative offset
        {{0, 0, 1, 1}, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredPosition(c.main, c.dialog), c.at);
}

TEST(MenuBitmaps, MenuItemKeepsItsCommandAndGetsItsPicture)
{
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("&File");
    QAction* copy = file->addAction("&Copy...");
    file->addSeparator();
    QAction* move = file->addAction("&Move...");
    move->setCheckable(true);
    move->setChecked(true);
    int triggered = 0;
    QObject::connect(move, &QAction::triggered, [&] { ++triggered; });

    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(qRgb(0, 255, 0));
    bitmap.setPixel(4, 5, qRgb(255, 0, 0));
    const QPixmap picture = menuPicture(bitmap);
    const QImage face = picture.toImage();
    EXPECT_EQ(qAlpha(face.pixel(0, 0)), 0);
    EXPECT_EQ(face.pixel(4, 5), 0xFFFF0000);

    // Positions count from 0 and include the separator, so Move is 2 although it is the second
    // command.
    SetMenuItemBitmap(&window, 0, 2, picture, "&Move...");
    EXPECT_FALSE(move->icon().isNull());
    EXPECT_TRUE(copy->icon().isNull());
    EXPECT_EQ(move->text(), "&Move...");
    EXPECT_TRUE(move->isChecked());
    // Triggering a checkable action toggles it, so the check mark has to be tested before this.
    move->trigger();
    EXPECT_EQ(triggered, 1);
    // Wrong positions change nothing.
    SetMenuItemBitmap(&window, 3, 0, picture);
    SetMenuItemBitmap(&window, 0, 9, picture);
    SetMenuItemBitmap(&window, 0, 1, picture); // the separator
    EXPECT_TRUE(copy->icon().isNull());
}

// A check box is a dark square around a blank field: the Check CRC picture (a cartridge under
// a magnifier) must not read as one. Inside the box its dark pixels span, no one colour fills
// half of the area.
TEST(MenuBitmaps, CheckCrcPictureIsNoCheckBox)
{
    const QImage picture =
        QImage(QStringLiteral(":/icons/arrumar.xpm")).convertToFormat(QImage::Format_RGB32);
    // A failed load gives a null image of size 0 x 0; stopping here keeps the loops from reading
    // pixels outside it.
    ASSERT_EQ(picture.size(), QSize(16, 16));
    QRect dark;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qGray(picture.pixel(x, y)) < 40)
                dark |= QRect(x, y, 1, 1);
    // Drops the one-pixel outline. With no dark pixel at all the rectangle stays empty and the
    // next assertion ends the test.
    const QRect inside = dark.adjusted(1, 1, -1, -1);
    ASSERT_FALSE(inside.isEmpty());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y)];
    const int area = inside.width() * inside.height();
    // Doubling the count avoids a rounded half: for an area of 99, 49 passes and 50 fails.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        EXPECT_LT(it.value() * 2, area) << std::hex << it.key();
}

} // namespace quillon::widgets
