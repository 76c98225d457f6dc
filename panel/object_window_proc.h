// The window procedure of a class whose windows are C++ objects, as in a
// classic scratch program: the object comes in CreateWindowExW's last
// argument, is kept in the window's GWLP_USERDATA and gets every message from
// WM_NCCREATE on in its HandleMessage. After WM_NCDESTROY it forgets its
// handles (OnWindowGone), so nothing uses a window that no longer exists.
#pragma once

#include <windows.h>

namespace spidemo {

template <typename Window>
LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  const LRESULT result = self->HandleMessage(msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self->OnWindowGone();
  }
  return result;
}

}  // namespace spidemo
