// The adapter through the bound library: opened once, closed exactly once on
// whichever way out comes first (the end of main, or the console control
// handler on Ctrl+C, Ctrl+Break or the console closing). A transfer and the
// close never overlap: both hold the same lock.
#pragma once

#include <windows.h>

#include <atomic>

#include "app/xfer/plan_runner.h"
#include "device/lyntox.h"

namespace spixfer {

class LibraryAdapter : public AdapterPort {
 public:
  // The console control handler signals stop and sets stopped.
  LibraryAdapter(const lyntox::Api& api, lyntox::ULONG index, HANDLE stop,
                 const std::atomic<bool>& stopped);
  ~LibraryAdapter() override;
  LibraryAdapter(const LibraryAdapter&) = delete;
  LibraryAdapter& operator=(const LibraryAdapter&) = delete;

  // false when LYNTO_OpenDevice fails.
  bool Open();
  // LYNTO_CloseDevice if open; safe from any thread, any number of times.
  void Close();

  bool SetStream(bool msbFirst) override;
  bool Transfer(std::span<std::uint8_t> inOut) override;
  bool Wait(std::uint32_t ms) override;
  bool Interrupted() override;
  double NowMicroseconds() override;

 private:
  const lyntox::Api& api_;
  const lyntox::ULONG index_;
  const HANDLE stop_;
  const std::atomic<bool>& stopped_;
  bool open_ = false;
  CRITICAL_SECTION lock_;
  LARGE_INTEGER frequency_;
};

}  // namespace spixfer
