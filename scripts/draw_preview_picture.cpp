// Draws resources/quillon.jpg, the preview picture shown for an image without one of its own:
// a cartridge on a night-blue field with a quill pen across it and the program's name.
//
//   g++ -std=c++20 -fPIC scripts/draw_preview_picture.cpp -o /tmp/draw_preview_picture \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/draw_preview_picture resources/quillon.jpg

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// The picture has the console's screen size, so the preview window opens at a familiar size.
constexpr int kWidth = 320;
constexpr int kHeight = 224;

void drawBackground(QPainter& p)
{
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(12, 20, 52));
    sky.setColorAt(1, QColor(34, 58, 112));
    // Covers the whole image, whose pixels start uninitialised, so this has to be the first thing
    // painted.
    p.fillRect(0, 0, kWidth, kHeight, sky);
    // A few fixed stars.
    p.setPen(Qt::NoPen);
    const QPointF stars[] = {{24, 18},  {62, 40}, {110, 14},  {210, 22}, {268, 46},
                             {298, 12}, {40, 96}, {288, 104}, {16, 150}, {304, 168}};
    for (int i = 0; const QPointF& s : stars) {
        // Opacity climbs by 12 per star, from 120 for the first to 228 for the tenth.
        p.setBrush(QColor(255, 255, 230, 120 + 12 * (i++ % 10)));
        p.drawEllipse(s, 1.3, 1.3);
    }
}

// Paints from back to front: shell, ridges, label, contacts. Positions are offsets from body, so
// moving that rectangle moves the whole cartridge.
void drawCartridge(QPainter& p)
{
    // Spans x 92 to 228 and y 44 to 172, which centres it on x = 160, half the picture's width.
    const QRectF body(92, 44, 136, 128);
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, QColor(58, 58, 64));
    shell.setColorAt(1, QColor(26, 26, 30));
    QPainterPath outline;
    // Runs clockwise from just right of the top left corner. The upper corners are curves with the
    // square corner as control point; the lower ones are cut straight, 14 across and 22 up. The
    // last curve ends on the starting point, which closes the outline.
    outline.moveTo(body.left() + 10, body.top());
    outline.lineTo(body.right() - 10, body.top());
    outline.quadTo(body.right(), body.top(), body.right(), body.top() + 10);
    outline.lineTo(body.right(), body.bottom() - 22);
    outline.lineTo(body.right() - 14, body.bottom());
    outline.lineTo(body.left() + 14, body.bottom());
    outline.lineTo(body.left(), body.bottom() - 22);
    outline.lineTo(body.left(), body.top() + 10);
    outline.quadTo(body.left(), body.top(), body.left() + 10, body.top());
    p.setPen(QPen(QColor(90, 90, 100), 2));
    p.setBrush(shell);
    p.drawPath(outline);

    // Grip ridges at the top.
    p.setPen(QPen(QColor(80, 80, 90), 2));
    // The ridges stand at x = 122, 141, 160, 179 and 198, even about the centre, and end at y =
    // 60, above the label's top at 68.
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(body.left() + 30 + i * 19, body.top() + 6),
                   QPointF(body.left() + 30 + i * 19, body.top() + 16));

    // The label: a small landscape with a rising sun.
    const QRectF label(body.left() + 14, body.top() + 24, body.width() - 28, 70);
    QLinearGradient dusk(label.topLeft(), label.bottomLeft());
    dusk.setColorAt(0, QColor(250, 176, 72));
    dusk.setColorAt(1, QColor(214, 76, 96));
    p.setPen(QPen(QColor(240, 240, 240), 2));
    p.setBrush(dusk);
    p.drawRoundedRect(label, 4, 4);
    // The clip set next must end with the label: without the matching restore, the contacts and
    // the quill would be cut off too.
    p.save();
    // Half of the 2 pixel border lies inside the rectangle, so an inset of 1 keeps the landscape
    // off it.
    p.setClipRect(label.adjusted(1, 1, -1, -1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 150));
    // The circle reaches down to the label's bottom edge; the hills, painted later, hide its lower
    // part and make it look half risen.
    p.drawEllipse(QPointF(label.center().x(), label.bottom() - 18), 18, 18);
    QPainterPath hills;
    // Two curves meet at the label's centre, 16 above its bottom edge; the sides and the bottom
    // edge close the shape for filling.
    hills.moveTo(label.left(), label.bottom());
    hills.cubicTo(label.left() + 30, label.bottom() - 34, label.left() + 50, label.bottom() - 6,
                  label.center().x(), label.bottom() - 16);
    hills.cubicTo(label.right() - 40, label.bottom() - 28, label.right() - 20, label.bottom() - 8,
                  label.right(), label.bottom() - 20);
    hills.lineTo(label.right(), label.bottom());
    hills.closeSubpath();
    p.setBrush(QColor(70, 40, 90));
    p.drawPath(hills);
    p.restore();

    // Contacts along the bottom edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 160, 60));
    // Each contact is 5 wide in a step of 8, leaving gaps of 3. They run from x = 112 to 205,
    // clear of the cut corners.
    for (int i = 0; i < 12; ++i)
        p.drawRect(QRectF(body.left() + 20 + i * 8, body.bottom() - 12, 5, 8));
}

// The quill is drawn upright around x = 0, from the vane's tip at y = -70 to the nib's point at
// 104, and the transform puts it in place.
void drawQuill(QPainter& p)
{
    p.save();
    // Translating first pins the local origin to (236, 70), and the turn of 38 degrees clockwise
    // is then about that point. The nib's point lands near (172, 152), on the cartridge. In the
    // other order the offset itself would be rotated.
    p.translate(236, 70);
    p.rotate(38);
    // The vane: a long leaf shape with barbs.
    QPainterPath vane;
    vane.moveTo(0, -70);
    vane.cubicTo(20, -40, 18, 20, 2, 60);
    vane.lineTo(-2, 60);
    vane.cubicTo(-16, 20, -20, -40, 0, -70);
    QLinearGradient white(-18, 0, 18, 0);
    white.setColorAt(0, QColor(236, 240, 250));
    white.setColorAt(1, QColor(180, 196, 228));
    p.setPen(QPen(QColor(150, 166, 204), 1));
    p.setBrush(white);
    p.drawPath(vane);
    p.setPen(QPen(QColor(140, 156, 196), 1));
    // Twelve pairs, from y = -56 to 43, stay within the vane's length; the left barbs sit 4 lower
    // than the right ones.
    for (int y = -56; y < 50; y += 9) {
        p.drawLine(QPointF(0, y), QPointF(12, y - 8));
        p.drawLine(QPointF(0, y + 4), QPointF(-12, y - 4));
    }
    // Shaft and nib.
    p.setPen(QPen(QColor(120, 110, 90), 2));
    // The shaft runs on past the vane's end at 60 and overlaps the nib, which starts at 88, so no
    // gap shows between them.
    p.drawLine(QPointF(0, -66), QPointF(0, 92));
    QPainterPath nib;
    nib.moveTo(-3, 88);
    nib.lineTo(3, 88);
    nib.lineTo(0, 104);
    nib.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 48));
    p.drawPath(nib);
    p.restore();
}

void drawName(QPainter& p)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text the same height whatever the screen resolution.
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    // Starts at y = 180, below the cartridge's bottom edge at 172.
    const QRectF band(0, 180, kWidth, 38);
    // The half-transparent shadow goes first, 2 pixels right and down, so the bright text covers
    // it.
    p.setPen(QColor(0, 0, 0, 140));
    p.drawText(band.translated(2, 2), Qt::AlignCenter, QStringLiteral("Quillon"));
    p.setPen(QColor(255, 224, 120));
    p.drawText(band, Qt::AlignCenter, QStringLiteral("Quillon"));
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a running QGuiApplication, so it is created before any drawing.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.jpg\n", argv[0]);
        return 2;
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Each call paints over the ones before: the quill must follow the cartridge to lie across it.
    drawBackground(p);
    drawCartridge(p);
    drawQuill(p);
    drawName(p);
    // Painting ends before the image is saved.
    p.end();
    // The format is named, so the path's suffix doesn't choose it. A failed save gives exit code
    // 1, a wrong argument count 2.
    return image.save(QString::fromLocal8Bit(argv[1]), "JPG", 90) ? 0 : 1;
}
