// NotifyRoutine: what the library calls on plug/unplug events, on any thread.
// It only posts the status to the relay button; the button's handle is
// published while the window exists.
//
// Why a posted key-up to a hidden button: the library's thread may not touch
// a window, and posting is the one thread-safe way onto the user-interface
// thread, which then handles events in the order they came. The relay button
// is invisible and disabled, so it never has the keyboard focus and no real
// key-up ever reaches it: every kRelayMessage it gets is an event, with the
// status in place of the key code. Its window procedure (panel/) is the
// receiving end.
#pragma once

#include <windows.h>

#include "device/lyntox.h"

namespace spidemo {

// The message the routine posts and the relay button's procedure handles.
inline constexpr UINT kRelayMessage = WM_KEYUP;

void __stdcall NotifyRoutine(lyntox::ULONG iEventStatus);

void PublishRelayWindow(HWND relay);
void WithdrawRelayWindow();

}  // namespace spidemo
