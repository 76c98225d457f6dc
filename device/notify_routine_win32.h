// NotifyRoutine: what the library calls on plug/unplug events, on any thread.
// It only posts the status to the relay button; the button's handle is
// published while the window exists.
#pragma once

#include <windows.h>

#include "device/lyntox.h"

namespace spidemo {

void __stdcall NotifyRoutine(lyntox::ULONG iEventStatus);

void PublishRelayWindow(HWND relay);
void WithdrawRelayWindow();

}  // namespace spidemo
