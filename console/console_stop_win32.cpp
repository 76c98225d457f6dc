#include "console/console_stop_win32.h"

#include <atomic>

#include "console/adapter_port_win32.h"

namespace spixfer {
namespace {

// How long the handler leaves main to close the adapter itself. Windows ends
// the process 5 s after a close event: well within that.
constexpr DWORD kMainGraceMs = 2000;

// Shared with the handler's thread, which the system starts for each event.
HANDLE stopEvent = nullptr;
std::atomic<bool> stopFlag{false};
HANDLE mainDoneEvent = nullptr;
std::atomic<LibraryAdapter*> guarded{nullptr};
// Held while the handler closes the adapter, so main cannot let it go meanwhile.
CRITICAL_SECTION guardLock;

BOOL WINAPI OnConsoleControl(DWORD) {
  stopFlag.store(true);
  SetEvent(stopEvent);
  if (guarded.load() == nullptr) {
    // Nothing open (still reading input, say): main notices the stop when
    // it gets to it; the default handling would end the process at once.
    return WaitForSingleObject(mainDoneEvent, 0) == WAIT_OBJECT_0 ? TRUE : FALSE;
  }
  if (WaitForSingleObject(mainDoneEvent, kMainGraceMs) != WAIT_OBJECT_0) {
    EnterCriticalSection(&guardLock);
    if (LibraryAdapter* adapter = guarded.load()) adapter->Close();
    LeaveCriticalSection(&guardLock);
  }
  // Handled: main ends with its own exit status. After a close, log-off or
  // shut-down event the system ends the process once this returns.
  return TRUE;
}

}  // namespace

ConsoleStop::ConsoleStop() {
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  mainDoneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  InitializeCriticalSection(&guardLock);
  // Started in a process group of its own, a program inherits Ctrl+C
  // ignored; here Ctrl+C must reach the handler, to close the adapter.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

ConsoleStop::~ConsoleStop() {
  MainDone();
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

HANDLE ConsoleStop::Event() const { return stopEvent; }

const std::atomic<bool>& ConsoleStop::Flag() { return stopFlag; }

void ConsoleStop::Guard(LibraryAdapter* adapter) { guarded.store(adapter); }

void ConsoleStop::MainDone() {
  EnterCriticalSection(&guardLock);
  guarded.store(nullptr);
  LeaveCriticalSection(&guardLock);
  SetEvent(mainDoneEvent);
}

}  // namespace spixfer
