/*
 * Gives a widget a replaceable callback that sees its messages and Qt events. SetWindowProc stores
 * the callback in a filter object owned by the widget; SendMessage wraps its arguments in an event
 * and sends it synchronously, so the filter can write the callback's answer into the event before
 * SendMessage reads it. The filter object itself is the sole record of a hook, found again by
 * searching the widget's direct children.
 */
#include "platform/message_hook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

namespace quillon::platform {

namespace {

// Holds a host's procedure; lives as a child of the host and filters its events.
class MessageHook : public QObject
{
public:
    MessageHook(QWidget* host, WindowProc proc) : QObject(host), m_host(host), m_proc(proc) {}

    WindowProc proc() const { return m_proc; }
    void setProc(WindowProc proc) { m_proc = proc; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_host) {
            return false;
        }
        // A carried message ends here: true stops its delivery, so the widget's own event handler
        // never sees it. Qt's other events take the path below, where the procedure's answer is
        // dropped.
        if (event->type() == HostMessageEvent::eventType()) {
            auto* message = static_cast<HostMessageEvent*>(event);
            message->result =
                m_proc(hwndOf(m_host), message->msg, message->wParam, message->lParam);
            return true;
        }
        m_proc(hwndOf(m_host), kMsgQtEvent, static_cast<quintptr>(event->type()), 0);
        return false;
    }

private:
    QWidget* m_host;
    WindowProc m_proc;
};

MessageHook* hookOf(const QWidget* host)
{
    if (!host) {
        return nullptr;
    }
    // The hook has no meta-object of its own, so findChild<MessageHook*> would take any child.
    for (QObject* child : host->children()) {
        if (auto* hook = dynamic_cast<MessageHook*>(child)) {
            return hook;
        }
    }
    return nullptr;
}

} // namespace

Hwnd hwndOf(const QObject* widget)
{
    return reinterpret_cast<Hwnd>(widget);
}

QWidget* widgetFromHwnd(Hwnd hwnd)
{
    if (hwnd == 0) {
        return nullptr;
    }
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (hwndOf(w) == hwnd) {
            return w;
        }
    }
    return nullptr;
}

qint32 DefWindowProc(Hwnd, quint32, quintptr, quintptr)
{
    return 0;
}

WindowProc SetWindowProc(QWidget* host, WindowProc proc)
{
    if (!host || !proc) {
        return nullptr;
    }
    MessageHook* hook = hookOf(host);
    const WindowProc previous = hook ? hook->proc() : &DefWindowProc;
    if (proc == &DefWindowProc) {
        // Deleting a QObject also takes it off the host's list of event filters, so no separate
        // removal is needed.
        delete hook;
        return previous;
    }
    if (hook) {
        hook->setProc(proc);
    } else {
        hook = new MessageHook(host, proc);
        host->installEventFilter(hook);
    }
    SendMessage(host, kMsgNull);
    return previous;
}

WindowProc GetWindowProc(const QWidget* host)
{
    if (!host) {
        return nullptr;
    }
    MessageHook* hook = hookOf(host);
    return hook ? hook->proc() : &DefWindowProc;
}

qint32 CallWindowProc(WindowProc proc, Hwnd hwnd, quint32 msg, quintptr wParam, quintptr lParam)
{
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

qint32 SendMessage(QWidget* host, quint32 msg, quintptr wParam, quintptr lParam)
{
    if (!host) {
        return 0;
    }
    // The event can live on the stack because sendEvent returns only after delivery. Without a
    // hook nobody writes result and it stays 0.
    HostMessageEvent event(msg, wParam, lParam);
    QCoreApplication::sendEvent(host, &event);
    return event.result;
}

HostMessageEvent::HostMessageEvent(quint32 msg, quintptr wParam, quintptr lParam)
    : QEvent(eventType()), msg(msg), wParam(wParam), lParam(lParam)
{
}

QEvent::Type HostMessageEvent::eventType()
{
    // Registered once, on first use; the filter recognises messages by comparing with this same
    // number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace quillon::platform
