#pragma once

#include <QEvent>
#include <QtGlobal>

class QObject;
class QWidget;

// The per-widget message hook: a host widget's event filter is its "window procedure". Messages
// are delivered to a host with SendMessage and pass through the procedure installed on it; the
// Qt events of a hooked host are shown to the procedure as kMsgQtEvent and always reach Qt.
namespace quillon::platform {

// A window handle: the address of the widget, compared only, never dereferenced.
using Hwnd = quintptr;
Hwnd hwndOf(const QObject* widget);
// The live widget with that handle, nullptr when there is none.
QWidget* widgetFromHwnd(Hwnd hwnd);

constexpr quint32 kMsgNull = 0x0000;
constexpr quint32 kMsgHScroll = 0x0114;
// Any Qt event of a hooked host; wParam holds the QEvent::Type.
constexpr quint32 kMsgQtEvent = 0x8001;

using WindowProc = qint32 (*)(Hwnd hwnd, quint32 msg, quintptr wParam, quintptr lParam);

// The procedure of a host without a hook of its own: answers 0 and leaves the event to Qt.
qint32 DefWindowProc(Hwnd hwnd, quint32 msg, quintptr wParam, quintptr lParam);

// Makes proc the host's procedure and answers the one it replaces (DefWindowProc when the host
// had none). Right after installing, the host is sent kMsgNull, the notice of the install.
// Putting DefWindowProc back removes the hook. A null host or proc changes nothing and answers
// nullptr.
WindowProc SetWindowProc(QWidget* host, WindowProc proc);
WindowProc GetWindowProc(const QWidget* host);
qint32 CallWindowProc(WindowProc proc, Hwnd hwnd, quint32 msg, quintptr wParam, quintptr lParam);

// Delivers a message to the host through its procedure and answers the procedure's result;
// 0 for a null host.
qint32 SendMessage(QWidget* host, quint32 msg, quintptr wParam = 0, quintptr lParam = 0);

// The event that carries a message to its host.
class HostMessageEvent : public QEvent
{
public:
    HostMessageEvent(quint32 msg, quintptr wParam, quintptr lParam);
    static QEvent::Type eventType();

    quint32 msg;
    quintptr wParam;
    quintptr lParam;
    qint32 result = 0;
};

} // namespace quillon::platform
