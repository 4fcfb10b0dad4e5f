#include "widgets/picture_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace quillon::widgets {

int vbKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return qtKey; // same codes, 65..90
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return qtKey; // 48..57
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return 112 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

int vbShift(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) {
        shift |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        shift |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        shift |= 4;
    }
    return shift;
}

int vbButton(Qt::MouseButtons buttons)
{
    int button = 0;
    if (buttons & Qt::LeftButton) {
        button |= 1;
    }
    if (buttons & Qt::RightButton) {
        button |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        button |= 4;
    }
    return button;
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    growImage();
}

QColor PictureBox::color(platform::OleColor value) const
{
    return platform::OleTranslateColor(value, palette());
}

void PictureBox::growImage()
{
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
    painter.drawText(x, y + metrics.ascent(), text);
    // As the old Print without a trailing ";": the next print starts a new line.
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
    growImage();
    emit Resize();
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    emit MouseDown(vbButton(event->button()), vbShift(event->modifiers()), p.x(), p.y());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    emit MouseMove(vbButton(event->buttons()), vbShift(event->modifiers()), p.x(), p.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    emit MouseUp(vbButton(event->button()), vbShift(event->modifiers()), p.x(), p.y());
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    emit KeyDown(vbKeyCode(event->key()), vbShift(event->modifiers()));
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
