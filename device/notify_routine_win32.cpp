#include "device/notify_routine_win32.h"

#include <atomic>

namespace spidemo {

namespace {
// The only state shared with the library's thread: read here, written by the
// user-interface thread when the window is created and before it is destroyed.
std::atomic<HWND> relayWindow{nullptr};
}  // namespace

// The sending end of the relay: posting never waits for the window, so the
// library's thread is never held by the user-interface thread.
void __stdcall NotifyRoutine(lyntox::ULONG iEventStatus) {
  const HWND relay = relayWindow.load(std::memory_order_acquire);
  if (relay != nullptr) PostMessageA(relay, kRelayMessage, iEventStatus, 0);
}

void PublishRelayWindow(HWND relay) { relayWindow.store(relay, std::memory_order_release); }

void WithdrawRelayWindow() { relayWindow.store(nullptr, std::memory_order_release); }

}  // namespace spidemo
