#pragma once

#include <QtGlobal>

class QWidget;

// Run-time moving and resizing of a window's controls. A control is in sizing mode exactly
// while it carries the sizing frame; the mode is not saved.
namespace quillon::interface {

// Style words of the controls: every control is a child window (kWsChild); kWsThickFrame
// marks the sizing frame.
constexpr quint32 kWsChild = 0x40000000;
constexpr quint32 kWsThickFrame = 0x40000;
// Key bits (1 Shift, 2 Ctrl, 4 Alt) and button bits (1 left, 2 right, 4 middle).
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr int kLeftButton = 1;

// The style word of a control: kWsChild, with kWsThickFrame while it has the frame.
quint32 GetControlStyle(const QWidget* ctl);

// Ctrl held: flips the sizing frame of ctl, then Shift and the left button: lets the user move
// it. Answers true when a move ran, so the press no longer belongs to the control.
bool EditControl(QWidget& frm, QWidget* ctl, int Shift, int Button);
// With Ctrl held: flips the sizing frame of ctl and lets pending events run once.
void ToggleSizeFrame(QWidget& frm, QWidget* ctl, int Shift);
// Puts the frame on or takes it off as style says and redraws the control; 0 does nothing.
void ApplyControlStyle(quint32 style, QWidget* ctl, QWidget& frm);
// With Shift held and the left button pressed: the modal move of ctl, then the focus goes to
// the form and back to its active control. Answers true when the move ran.
bool DragControl(QWidget& frm, QWidget* ctl, int Button, int Shift);
// True exactly while the control carries the sizing frame.
bool HasSizeFrame(const QWidget* hwnd);

} // namespace quillon::interface
