/*
 * Paints images onto a painter with one key colour left out, in their own colours or reduced to
 * two embossing tones, and draws one-pixel lines. StdPicture pairs a pixmap with the kind that
 * decides how DrawPictureTransparent handles it. Before a pixel loop runs, the key is cut to its
 * low 24 bits and the source is brought to ARGB32, so both compare as plain integers. Rows and
 * columns count from the corner of the w x h result; srcX and srcY are added only when reading the
 * source.
 */
#include "widgets/picture_effects.h"

#include <QPainter>
#include <QPalette>

namespace quillon::widgets {

namespace {

QRgb keyRgb(OleColor keyColor, const QPalette* palette)
{
    // QColor::rgb() sets the alpha byte to 0xFF, so pure red arrives as 0xFFFF0000 and leaves as
    // 0xFF0000, ready to compare with a masked pixel.
    return platform::OleTranslateColor(keyColor, palette).rgb() & 0xFFFFFF;
}

// The loops read pixels as unpremultiplied QRgb values; a premultiplied format would darken
// translucent pixels and make them miss the key.
QImage argb(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32 ? image
                                                   : image.convertToFormat(QImage::Format_ARGB32);
}

// Squared distances in red, green and blue; with whole channels the two never tie.
bool isDark(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    // Grey 127 gives 48387 against 49152 and is dark; grey 128 gives the reverse and is light.
    const int toBlack = r * r + g * g + b * b;
    const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    return toBlack < toWhite;
}

} // namespace

void gdiLine(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& color)
{
    if (y1 == y2) {
        // A line drawn backwards still includes its start and leaves out its end: x1 = 5, x2 = 2
        // fills pixels 3, 4 and 5, while 2 to 5 fills 2, 3 and 4. Equal ends fill nothing.
        const int from = x2 >= x1 ? x1 : x2 + 1;
        const int to = x2 >= x1 ? x2 : x1 + 1;
        if (to > from)
            painter.fillRect(QRect(from, y1, to - from, 1), color);
    } else if (x1 == x2) {
        const int from = y2 >= y1 ? y1 : y2 + 1;
        const int to = y2 >= y1 ? y2 : y1 + 1;
        if (to > from)
            painter.fillRect(QRect(x1, from, 1, to - from), color);
    }
}

StdPicture StdPicture::bitmap(const QPixmap& pixmap)
{
    return StdPicture(Kind::Bitmap, pixmap);
}

StdPicture StdPicture::bitmap(const QImage& image)
{
    return StdPicture(Kind::Bitmap, QPixmap::fromImage(image));
}

StdPicture StdPicture::icon(const QPixmap& pixmap)
{
    return StdPicture(Kind::Icon, pixmap);
}

StdPicture StdPicture::other(const QPixmap& pixmap)
{
    return StdPicture(Kind::Other, pixmap);
}

bool StdPicture::operator==(const StdPicture& other) const
{
    // A null pixmap counts as no picture whatever its kind, so an empty icon equals a default
    // StdPicture.
    if (isNone() || other.isNone())
        return isNone() == other.isNone();
    // cacheKey identifies the pixmap's shared data, not its content: copies are equal, separately
    // created pixmaps with the same pixels are not.
    return m_kind == other.m_kind && m_pixmap.cacheKey() == other.m_pixmap.cacheKey();
}

void BlitTransparent(QPainter& dest, int x, int y, int w, int h, const QImage& source, int srcX,
                     int srcY, OleColor keyColor, const QPalette* palette)
{
    if (w <= 0 || h <= 0)
        return;
    const QRgb key = keyRgb(keyColor, palette);
    const QImage src = argb(source);
    // Pixels left out (the key, or outside the source) stay fully transparent.
    QImage result(w, h, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    for (int row = 0; row < h; ++row) {
        const int sy = srcY + row;
        if (sy < 0 || sy >= src.height())
            continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(row));
        for (int col = 0; col < w; ++col) {
            const int sx = srcX + col;
            if (sx < 0 || sx >= src.width())
                continue;
            const QRgb rgb = in[sx] & 0xFFFFFF;
            // The source's alpha is dropped, so even a transparent pixel is painted opaque unless
            // its colour is the key.
            if (rgb != key)
                out[col] = 0xFF000000 | rgb;
        }
    }
    dest.drawImage(x, y, result);
}

void DrawPictureTransparent(QPainter& dest, int x, int y, int w, int h, const StdPicture& picture,
                            int srcX, int srcY, OleColor keyColor, const QPalette* palette)
{
    if (picture.isNone() || w <= 0 || h <= 0)
        return;
    switch (picture.kind()) {
    case StdPicture::Kind::Bitmap:
        BlitTransparent(dest, x, y, w, h, picture.pixmap().toImage(), srcX, srcY, keyColor,
                        palette);
        return;
    case StdPicture::Kind::Icon: {
        // The icon keeps its own transparency (partial alpha blends with the destination);
        // its pixels of the key colour are left out as well.
        const QRgb key = keyRgb(keyColor, palette);
        const QImage icon = argb(picture.pixmap().toImage());
        QImage result(w, h, QImage::Format_ARGB32);
        result.fill(Qt::transparent);
        for (int row = 0; row < qMin(h, icon.height()); ++row) {
            const QRgb* in = reinterpret_cast<const QRgb*>(icon.constScanLine(row));
            QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(row));
            for (int col = 0; col < qMin(w, icon.width()); ++col) {
                if (qAlpha(in[col]) != 0 && (in[col] & 0xFFFFFF) != key)
                    out[col] = in[col];
            }
        }
        dest.drawImage(x, y, result);
        return;
    }
    default:
        return;
    }
}

void DrawPictureDisabled(QPainter& dest, int x, int y, int w, int h, const QImage& source, int srcX,
                         int srcY, OleColor keyColor, OleColor highlightColor, OleColor shadowColor,
                         const QPalette* palette)
{
    if (w <= 0 || h <= 0)
        return;
    const QRgb key = keyRgb(keyColor, palette);
    const QRgb highlight = platform::OleTranslateColor(highlightColor, palette).rgb();
    const QRgb shadow = platform::OleTranslateColor(shadowColor, palette).rgb();
    const QImage src = argb(source);
    auto dark = [&](int col, int row) {
        const int sx = srcX + col, sy = srcY + row;
        if (sx < 0 || sy < 0 || sx >= src.width() || sy >= src.height())
            return false;
        const QRgb pixel = src.pixel(sx, sy);
        return (pixel & 0xFFFFFF) != key && isDark(pixel);
    };
    QImage result(w, h, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            // One dark pixel at (3, 4) gives shadow there and highlight at (4, 5). The tests on
            // col and row keep dark pixels left of or above the copied rectangle from casting a
            // highlight into it.
            if (dark(col, row))
                result.setPixel(col, row, shadow);
            else if (col > 0 && row > 0 && dark(col - 1, row - 1))
                result.setPixel(col, row, highlight);
        }
    }
    dest.drawImage(x, y, result);
}

} // namespace quillon::widgets
