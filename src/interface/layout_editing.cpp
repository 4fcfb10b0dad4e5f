/*
 * Lets the user resize and move controls at run time, driven by modifier keys and the mouse
 * button. No mode flag is stored: a style word is derived from whether the control has a SizeFrame
 * child, then applied by creating or deleting that child. A move runs a nested event loop, so the
 * call returns only once it has ended.
 */
#include "interface/layout_editing.h"

#include "interface/size_frame.h"
#include "widgets/cmdx.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace quillon::interface {

namespace {

constexpr int kSizeAllPointer = 5;
constexpr int kDefaultPointer = 0;

void setPointer(QWidget* ctl, int kind)
{
    if (auto* button = qobject_cast<widgets::CmdX*>(ctl)) {
        button->setMousePointer(kind);
        return;
    }
    if (kind == kSizeAllPointer)
        ctl->setCursor(Qt::SizeAllCursor);
    else
        ctl->unsetCursor();
}

} // namespace

quint32 GetControlStyle(const QWidget* ctl)
{
    return kWsChild | (HasSizeFrame(ctl) ? kWsThickFrame : 0);
}

bool HasSizeFrame(const QWidget* hwnd)
{
    return SizeFrame::of(hwnd) != nullptr;
}

void ApplyControlStyle(quint32 style, QWidget* ctl, QWidget& frm)
{
    Q_UNUSED(frm);
    if (style == 0 || !ctl)
        return;
    SizeFrame* frame = SizeFrame::of(ctl);
    // The control owns the new frame as its parent. Deleting a frame also takes it out of the
    // control's children, so HasSizeFrame answers correctly at once.
    if ((style & kWsThickFrame) && !frame)
        new SizeFrame(ctl);
    else if (!(style & kWsThickFrame) && frame)
        delete frame;
    ctl->update();
}

void ToggleSizeFrame(QWidget& frm, QWidget* ctl, int Shift)
{
    if (!(Shift & kCtrlMask) || !ctl)
        return;
    // The XOR flips one bit: 0x40000000 becomes 0x40040000, and the next call turns it back.
    // kWsChild keeps the word non-zero, so taking the frame off is not ignored as style 0.
    ApplyControlStyle(GetControlStyle(ctl) ^ kWsThickFrame, ctl, frm);
    QCoreApplication::processEvents();
}

bool DragControl(QWidget& frm, QWidget* ctl, int Button, int Shift)
{
    if (!(Shift & kShiftMask) || !(Button & kLeftButton) || !ctl)
        return false;
    // The control may be destroyed while the move's event loop runs, so its pointer is restored
    // only if it still exists.
    QPointer<QWidget> target = ctl;
    setPointer(ctl, kSizeAllPointer);
    // The press no longer belongs to the control.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    RunControlMove(ctl);
    QWidget* active = frm.focusWidget();
    frm.setFocus(Qt::OtherFocusReason);
    if (active)
        active->setFocus(Qt::OtherFocusReason);
    if (target)
        setPointer(target, kDefaultPointer);
    return true;
}

bool EditControl(QWidget& frm, QWidget* ctl, int Shift, int Button)
{
    ToggleSizeFrame(frm, ctl, Shift);
    return DragControl(frm, ctl, Button, Shift);
}

} // namespace quillon::interface
