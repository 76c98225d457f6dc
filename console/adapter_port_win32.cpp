/*
 * Wraps the bound library's calls for one adapter index behind AdapterPort. Open and Close change
 * open_ under the critical section, and SetStream and Transfer reach the device only while open_
 * is set and under the same lock, so a Close from the console control handler's thread waits for a
 * transfer under way. Wait and Interrupted read the stop event and flag that the handler sets.
 * NowMicroseconds scales the performance counter by the frequency taken at construction.
 */
#include "console/adapter_port_win32.h"

namespace spixfer {

LibraryAdapter::LibraryAdapter(const lyntox::Api& api, lyntox::ULONG index, HANDLE stop,
                               const std::atomic<bool>& stopped)
    : api_(api), index_(index), stop_(stop), stopped_(stopped) {
  InitializeCriticalSection(&lock_);
  QueryPerformanceFrequency(&frequency_);
}

LibraryAdapter::~LibraryAdapter() {
  // Close enters the lock, so it must run before the lock is deleted.
  Close();
  DeleteCriticalSection(&lock_);
}

bool LibraryAdapter::Open() {
  EnterCriticalSection(&lock_);
  // Not after Ctrl+C: the handler may already have been through Close().
  if (!open_ && !stopped_.load()) {
    // open_ stays false when the open fails, so a later Open tries again.
    open_ = !lyntox::OpenFailed(api_.LYNTO_OpenDevice(index_));
  }
  const bool open = open_;
  LeaveCriticalSection(&lock_);
  return open;
}

void LibraryAdapter::Close() {
  EnterCriticalSection(&lock_);
  // open_ is cleared under the lock, so repeated or concurrent closes call LYNTO_CloseDevice at
  // most once per open.
  if (open_) api_.LYNTO_CloseDevice(index_);
  open_ = false;
  LeaveCriticalSection(&lock_);
}

bool LibraryAdapter::SetStream(bool msbFirst) {
  EnterCriticalSection(&lock_);
  const bool done =
      open_ && lyntox::Succeeded(api_.LYNTO_SetStream(
                   index_, msbFirst ? lyntox::kStreamMsbFirst : lyntox::kStreamLsbFirst));
  LeaveCriticalSection(&lock_);
  return done;
}

bool LibraryAdapter::Transfer(std::span<std::uint8_t> inOut) {
  EnterCriticalSection(&lock_);
  const bool done = open_ && lyntox::Succeeded(api_.LYNTO_StreamSPI4(
                                 index_, lyntox::kChipSelect,
                                 static_cast<lyntox::ULONG>(inOut.size()), inOut.data()));
  LeaveCriticalSection(&lock_);
  return done;
}

bool LibraryAdapter::Wait(std::uint32_t ms) {
  // True only when the whole wait passes without the stop event; a signalled stop or a failed wait
  // gives false.
  return WaitForSingleObject(stop_, ms) == WAIT_TIMEOUT;
}

bool LibraryAdapter::Interrupted() { return stopped_.load(); }

double LibraryAdapter::NowMicroseconds() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // With a frequency of 10,000,000 and a count of 25,000,000 this gives 2,500,000 microseconds.
  return static_cast<double>(now.QuadPart) * 1e6 / static_cast<double>(frequency_.QuadPart);
}

}  // namespace spixfer
