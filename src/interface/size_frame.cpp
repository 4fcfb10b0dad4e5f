/*
 * Provides the two ways a control's geometry is changed by hand. SizeFrame is a child widget
 * masked to a ring; a press records the hit edges and the starting geometry, and later moves
 * resize the control from that record. ControlMove instead filters the whole application's events
 * in a nested loop until a button, Enter or Esc ends it. Both compute from the starting position
 * and global mouse coordinates, so rounding or repeated events cannot build up an error.
 */
#include "interface/size_frame.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>

namespace quillon::interface {

SizeFrame::SizeFrame(QWidget* control) : QWidget(control), m_control(control)
{
    setObjectName(QStringLiteral("SizeFrame"));
    // Presses on the ring must not travel on to the control underneath as its own clicks.
    setAttribute(Qt::WA_NoMousePropagation);
    // Tracking delivers moves with no button down, which the hover cursor needs.
    setMouseTracking(true);
    fitToControl();
    show();
}

SizeFrame* SizeFrame::of(const QWidget* control)
{
    // Only direct children count, so the frame of a control nested inside a container is not taken
    // for the container's own.
    return control ? control->findChild<SizeFrame*>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

void SizeFrame::fitToControl()
{
    const QRect r = m_control->rect();
    setGeometry(r);
    // The mask cuts out the middle, so clicks there still reach the control. For a 100 by 40
    // control the hole is 94 by 34 at (3, 3). The mask depends on the size and must be rebuilt
    // after each resize.
    setMask(QRegion(r).subtracted(QRegion(r.adjusted(kBorder, kBorder, -kBorder, -kBorder))));
    raise();
}

void SizeFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    // Drawn after the light lines, so the dark colour takes the two corners they share.
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// Turns a point in the frame's coordinates into Edge bits. With kBorder 3 the reach is 8: on a 100
// by 40 frame, (1, 1) gives Left and Top, (50, 1) gives Top alone and (95, 38) gives Right and
// Bottom. Opposite edges are never combined; on a very small control Left and Top win.
int SizeFrame::edgesAt(const QPoint& at) const
{
    // Within a corner's reach along either edge, both edges move.
    const int reach = 2 * kBorder + 2;
    int edges = None;
    if (at.x() < reach)
        edges |= Left;
    else if (at.x() >= width() - reach)
        edges |= Right;
    if (at.y() < reach)
        edges |= Top;
    else if (at.y() >= height() - reach)
        edges |= Bottom;
    // Away from the corners only the edge that was hit counts.
    const bool onSide = at.x() < kBorder || at.x() >= width() - kBorder;
    const bool onTopOrBottom = at.y() < kBorder || at.y() >= height() - kBorder;
    if (onSide && !onTopOrBottom && !(edges & (Top | Bottom)))
        edges &= Left | Right;
    if (onTopOrBottom && !onSide && !(edges & (Left | Right)))
        edges &= Top | Bottom;
    return edges;
}

namespace {

Qt::CursorShape cursorFor(int edges)
{
    const bool horizontal = edges & 3;
    const bool vertical = edges & 12;
    if (horizontal && vertical) {
        // Top left (5) and bottom right (10) share the falling diagonal; the other two corners use
        // the rising one.
        const bool falling = (edges == (1 | 4)) || (edges == (2 | 8));
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

void SizeFrame::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_dragEdges = edgesAt(event->position().toPoint());
    // Global coordinates, because the frame itself shifts when the left or top edge is dragged.
    m_pressGlobal = event->globalPosition().toPoint();
    m_startGeometry = m_control->geometry();
}

void SizeFrame::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (m_dragEdges == None || !(event->buttons() & Qt::LeftButton)) {
        setCursor(cursorFor(edgesAt(event->position().toPoint())));
        return;
    }
    const QPoint d = event->globalPosition().toPoint() - m_pressGlobal;
    QRect g = m_startGeometry;
    // The opposite edge stays put and the size stops at kMinimum. QRect::right() is left + width -
    // 1, hence the 1: with left 10 and right 59, left can go no further than 52, which leaves a
    // width of 8.
    if (m_dragEdges & Left)
        g.setLeft(std::min(g.left() + d.x(), g.right() - kMinimum + 1));
    if (m_dragEdges & Right)
        g.setRight(std::max(g.right() + d.x(), g.left() + kMinimum - 1));
    if (m_dragEdges & Top)
        g.setTop(std::min(g.top() + d.y(), g.bottom() - kMinimum + 1));
    if (m_dragEdges & Bottom)
        g.setBottom(std::max(g.bottom() + d.y(), g.top() + kMinimum - 1));
    m_control->setGeometry(g);
    fitToControl();
}

void SizeFrame::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_dragEdges = None;
}

// ---------------------------------------------------------------- the move

namespace {

class ControlMove : public QObject
{
public:
    explicit ControlMove(QWidget* control)
        : m_control(control), m_start(control->pos()), m_anchor(QCursor::pos())
    {
    }

    // Blocks the caller but keeps events flowing. The filter sits on the application because the
    // mouse may be over any widget during the move.
    void run()
    {
        qApp->installEventFilter(this);
        m_loop.exec();
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The control was destroyed during the move; the next event of any kind ends the loop and
        // is passed on.
        if (!m_control) {
            m_loop.quit();
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* e = static_cast<QMouseEvent*>(event);
            m_control->move(m_start + (e->globalPosition().toPoint() - m_anchor));
            return true;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Swallowed as well, so the click that ends the move does not also act on the widget
            // under the mouse.
            m_loop.quit();
            return true;
        case QEvent::KeyPress:
            key(static_cast<QKeyEvent*>(event)->key());
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }

private:
    void key(int k)
    {
        // Arrow keys step from the current position, while a mouse move places the control from
        // m_start again.
        const QPoint at = m_control->pos();
        switch (k) {
        case Qt::Key_Escape:
            m_control->move(m_start);
            m_loop.quit();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_loop.quit();
            break;
        case Qt::Key_Left:
            m_control->move(at + QPoint(-1, 0));
            break;
        case Qt::Key_Right:
            m_control->move(at + QPoint(1, 0));
            break;
        case Qt::Key_Up:
            m_control->move(at + QPoint(0, -1));
            break;
        case Qt::Key_Down:
            m_control->move(at + QPoint(0, 1));
            break;
        default:
            break;
        }
    }

    QPointer<QWidget> m_control;
    QPoint m_start;
    QPoint m_anchor;
    QEventLoop m_loop;
};

} // namespace

void RunControlMove(QWidget* control)
{
    if (!control)
        return;
    ControlMove move(control);
    move.run();
}

} // namespace quillon::interface
