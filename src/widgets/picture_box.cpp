/*
 * Keeps a drawing in a pixmap that outlasts repaints, and turns Qt input events into signals
 * carrying numeric codes. The drawing methods write to m_image alone; paintEvent copies it to the
 * widget, so new drawing appears at the next repaint, which Refresh requests. Print and Cls move
 * the shared text position, while PSet and Line leave it alone.
 */
#include "widgets/picture_box.h"

#include "widgets/input_codes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace quillon::widgets {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    growImage();
}

QColor PictureBox::color(platform::OleColor value) const
{
    return platform::OleTranslateColor(value, palette());
}

void PictureBox::growImage()
{
    // Each dimension grows separately and never shrinks: a 200 x 100 image in a 150 x 120 box
    // becomes 200 x 120. The 1 x 1 minimum keeps the pixmap paintable.
    const QSize wanted = size().expandedTo(m_image.size()).expandedTo(QSize(1, 1));
    if (wanted == m_image.size()) {
        return;
    }
    QPixmap grown(wanted);
    grown.fill(color(BackColor));
    if (!m_image.isNull()) {
        QPainter painter(&grown);
        painter.drawPixmap(0, 0, m_image);
    }
    m_image = grown;
}

void PictureBox::Cls()
{
    m_image.fill(color(BackColor));
    CurrentX = 0;
    CurrentY = 0;
}

void PictureBox::PSet(int x, int y, platform::OleColor value)
{
    QPainter painter(&m_image);
    painter.fillRect(x, y, 1, 1, color(value));
}

void PictureBox::Line(int x1, int y1, int x2, int y2, platform::OleColor value)
{
    QPainter painter(&m_image);
    const QColor c = color(value);
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    // One pixel per step along the longer axis, with the end point left out: (0,0) to (4,2) sets
    // (0,0), (1,1), (2,1) and (3,2). Equal end points give zero steps, so the division by steps is
    // never reached.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int k = 0; k < steps; ++k) {
        const int x = x1 + int(std::floor(double(k) * dx / steps + 0.5));
        const int y = y1 + int(std::floor(double(k) * dy / steps + 0.5));
        painter.fillRect(x, y, 1, 1, c);
    }
}

void PictureBox::Print(const QString& text)
{
    QPainter painter(&m_image);
    painter.setFont(font());
    painter.setPen(color(ForeColor));
    const QFontMetrics metrics(font());
    const int x = int(std::lround(CurrentX));
    const int y = int(std::lround(CurrentY));
    // drawText expects the baseline, so adding the ascent puts the top of the text at CurrentY.
    painter.drawText(x, y + metrics.ascent(), text);
    // Each Print ends its line: the next print starts at the left of the next line.
    CurrentX = 0;
    CurrentY = y + metrics.height();
}

void PictureBox::DrawFocusRect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) {
        return;
    }
    QPainter painter(&m_image);
    const QColor c = color(platform::kSysButtonText);
    // Testing the parity of x + y keeps the dots alternating along each edge, and a corner visited
    // twice gets the same answer.
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0) {
            painter.fillRect(x, y, 1, 1, c);
        }
    };
    for (int x = left; x < right; ++x) {
        dot(x, top);
        dot(x, bottom - 1);
    }
    for (int y = top; y < bottom; ++y) {
        dot(left, y);
        dot(right - 1, y);
    }
}

int PictureBox::TextWidth(const QString& text) const
{
    return QFontMetrics(font()).horizontalAdvance(text);
}

int PictureBox::TextHeight(const QString& text) const
{
    // An empty text still counts as one line.
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    return QFontMetrics(font()).height() * lines;
}

void PictureBox::Refresh()
{
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_image);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The image grows before Resize is emitted, so a connected slot can draw over the whole new
    // area.
    growImage();
    emit Resize();
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    emit MouseDown(buttonBitsOf(event->button()), shiftBitsOf(event->modifiers()), p.x(), p.y());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Moves report all the buttons held, so left and right together give 3; press and release
    // report just the button that changed.
    emit MouseMove(buttonBitsOf(event->buttons()), shiftBitsOf(event->modifiers()), p.x(), p.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    emit MouseUp(buttonBitsOf(event->button()), shiftBitsOf(event->modifiers()), p.x(), p.y());
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    emit KeyDown(keyCodeOf(event->key()), shiftBitsOf(event->modifiers()));
    // The key stops here even when its code is 0, and the parent widget does not receive it.
    event->accept();
}

void PictureBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    emit GotFocus();
}

void PictureBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    emit LostFocus();
}

} // namespace quillon::widgets
