#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace quillon::interface {

// The sizing frame that layout editing puts on a control: a ring along the inside of the
// control's edges, above its contents. Dragging an edge or a corner of the ring resizes the
// control, the way a window's sizing border does. Whoever resizes the control otherwise calls
// fitToControl (the layout controller does, from its filter on the control). The frame adds
// no event filter to the control: one added while the control's filters run would see the
// press that made the frame a second time.
class SizeFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBorder = 3;
    // The smallest size the frame lets a control take, so the ring can always be grabbed.
    static constexpr int kMinimum = 2 * kBorder + 2;

    explicit SizeFrame(QWidget* control);

    // The frame on control, nullptr when it has none.
    static SizeFrame* of(const QWidget* control);

    // Follows the control's size and stays above its contents.
    void fitToControl();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Edge { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8 };
    int edgesAt(const QPoint& at) const;

    QWidget* m_control;
    int m_dragEdges = None;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
};

// The platform's modal move of a control: the control follows the mouse until a button is
// released or pressed, Enter ends it where it is and Esc puts it back; the arrow keys move it
// by one pixel. Returns when the move has ended.
void RunControlMove(QWidget* control);

} // namespace quillon::interface
