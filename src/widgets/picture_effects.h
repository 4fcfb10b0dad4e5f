#pragma once

#include "platform/system_colors.h"

#include <QImage>
#include <QMetaType>
#include <QPixmap>

class QPainter;
class QPalette;

namespace quillon::widgets {

using platform::OleColor;

// A picture value of a control: a bitmap, an icon (kept with its alpha), or a picture of
// another kind (a metafile, here already rendered).
class StdPicture
{
public:
    enum class Kind { None, Bitmap, Icon, Other };

    StdPicture() = default;
    static StdPicture bitmap(const QPixmap& pixmap);
    static StdPicture bitmap(const QImage& image);
    static StdPicture icon(const QPixmap& pixmap);
    static StdPicture other(const QPixmap& pixmap);

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == Kind::None || m_pixmap.isNull(); }
    const QPixmap& pixmap() const { return m_pixmap; }
    QSize size() const { return isNone() ? QSize(0, 0) : m_pixmap.size(); }

    bool operator==(const StdPicture& other) const;

private:
    StdPicture(Kind kind, const QPixmap& pixmap) : m_kind(kind), m_pixmap(pixmap) {}
    Kind m_kind = Kind::None;
    QPixmap m_pixmap;
};

// The destination "context" is a painter: every operation builds its result off-screen and
// draws it with one drawImage. The palette answers system colours (the application's when
// none is given). Key colours compare red, green and blue exactly; alpha is not part of a key.

// Copies the w x h rectangle of source at (srcX, srcY) to (x, y), leaving out the key colour.
void BlitTransparent(QPainter& dest, int x, int y, int w, int h, const QImage& source, int srcX,
                     int srcY, OleColor keyColor, const QPalette* palette = nullptr);

// A bitmap as BlitTransparent; an icon is drawn over the key colour first (source x and y are
// not used for icons); no picture or another kind draws nothing.
void DrawPictureTransparent(QPainter& dest, int x, int y, int w, int h, const StdPicture& picture,
                            int srcX, int srcY, OleColor keyColor,
                            const QPalette* palette = nullptr);

// The two-tone embossed image of a disabled control: each dark source pixel (nearer black than
// white, and not the key colour) puts the shadow colour at its place and the highlight colour
// one pixel right and down, clipped to w x h; the shadow wins where they meet.
void DrawPictureDisabled(QPainter& dest, int x, int y, int w, int h, const QImage& source, int srcX,
                         int srcY, OleColor keyColor, OleColor highlightColor, OleColor shadowColor,
                         const QPalette* palette = nullptr);

// A one-pixel, aliased horizontal or vertical line from (x1, y1) up to, but not including,
// (x2, y2). Other directions draw nothing.
void gdiLine(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& color);

} // namespace quillon::widgets

Q_DECLARE_METATYPE(quillon::widgets::StdPicture)
