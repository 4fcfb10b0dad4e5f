#include "widgets/slider_hook.h"

#include <QSet>
#include <QWidget>

namespace quillon::widgets {

namespace {

struct SliderHookState
{
    ProcMsgHandler procMsg;
    platform::WindowProc saved = nullptr;
    QSet<platform::Hwnd> hosts;
    // Set by the first message that reaches the hook (the install notice), never reset.
    bool seen = false;
};

SliderHookState& state()
{
    static SliderHookState s;
    return s;
}

} // namespace

void BindSliderProcMsg(ProcMsgHandler handler)
{
    state().procMsg = std::move(handler);
}

void SubclassSlider(platform::Hwnd hwnd)
{
    QWidget* host = platform::widgetFromHwnd(hwnd);
    if (!host) {
        return;
    }
    state().hosts.insert(hwnd);
    const platform::WindowProc previous = platform::SetWindowProc(host, &SliderWndProc);
    // Hooking a host twice must not save the hook as its own previous procedure.
    if (previous && previous != &SliderWndProc) {
        state().saved = previous;
    }
}

void UnsubclassSlider(platform::Hwnd hwnd)
{
    if (!state().saved) {
        return;
    }
    if (QWidget* host = platform::widgetFromHwnd(hwnd)) {
        platform::SetWindowProc(host, state().saved);
    }
    state().hosts.remove(hwnd);
}

void ClearSavedSliderProc()
{
    state().saved = nullptr;
}

qint32 SliderWndProc(platform::Hwnd hwnd, quint32 msg, quintptr wParam, quintptr lParam)
{
    SliderHookState& s = state();
    if (s.hosts.contains(hwnd) && s.procMsg) {
        try {
            s.procMsg(hwnd, msg, wParam, lParam);
        } catch (...) {
            // The hook never lets a failure of the handler stop the message.
        }
    }
    if (!s.seen) {
        s.seen = true;
        return 0;
    }
    // The saved procedure, or the default one while a hook is installed without one saved.
    const platform::WindowProc next =
        (s.saved && s.saved != &SliderWndProc) ? s.saved : &platform::DefWindowProc;
    return platform::CallWindowProc(next, hwnd, msg, wParam, lParam);
}

} // namespace quillon::widgets
