#pragma once

#include "platform/message_hook.h"

#include <functional>

// The slider hook: the procedure installed on the trackbar hosts, which shows every message of
// a hooked host to the main window's ProcMsg before passing it on.
namespace quillon::widgets {

using ProcMsgHandler =
    std::function<qint32(platform::Hwnd hwnd, quint32 msg, quintptr wParam, quintptr lParam)>;

// The upper layer binds the main window's ProcMsg here; an empty handler unbinds it.
void BindSliderProcMsg(ProcMsgHandler handler);

// Installs SliderWndProc on the host and keeps the procedure it replaces as the one saved
// procedure, overwriting any saved before. Unknown handles are ignored.
void SubclassSlider(platform::Hwnd hwnd);
// Puts the saved procedure back on the host when one is saved; the saved one stays.
void UnsubclassSlider(platform::Hwnd hwnd);
// The shut-down clears the saved procedure after both hosts are unhooked.
void ClearSavedSliderProc();

qint32 SliderWndProc(platform::Hwnd hwnd, quint32 msg, quintptr wParam, quintptr lParam);

} // namespace quillon::widgets
