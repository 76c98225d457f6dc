// A device library stand-in for the logic's tests. The table holds plain
// function pointers, so the fake routes them to the one active instance, which
// records each call as text ("SetStream(0,0x81)") and returns scripted results.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/lyntox.h"

namespace spidemo::testing {

class FakeLibrary {
 public:
  FakeLibrary();
  ~FakeLibrary();
  FakeLibrary(const FakeLibrary&) = delete;
  FakeLibrary& operator=(const FakeLibrary&) = delete;

  lyntox::Api Table() const;

  // Scripted results; every open may also be scripted one by one.
  lyntox::HANDLE openResult = reinterpret_cast<lyntox::HANDLE>(std::intptr_t{0x1234});
  std::vector<lyntox::HANDLE> openResults;  // consumed first, front to back
  lyntox::BOOL notifyResult = 1;
  lyntox::BOOL setStreamResult = 1;
  lyntox::BOOL streamResult = 1;
  // What the adapter does to the buffer during a transfer (default: nothing).
  std::function<void(std::uint8_t* buffer, lyntox::ULONG length)> onStream;

  std::vector<std::string> calls;
  std::vector<std::uint8_t> lastSent;  // buffer contents handed to the transfer
  lyntox::NotifyRoutineFn lastRoutine = nullptr;

  static FakeLibrary& Active();

 private:
  static lyntox::HANDLE LYNTO_STDCALL OpenDevice(lyntox::ULONG index);
  static void LYNTO_STDCALL CloseDevice(lyntox::ULONG index);
  static lyntox::BOOL LYNTO_STDCALL SetDeviceNotify(lyntox::ULONG index, lyntox::PCHAR id,
                                                    lyntox::NotifyRoutineFn routine);
  static lyntox::BOOL LYNTO_STDCALL SetStream(lyntox::ULONG index, lyntox::ULONG mode);
  static lyntox::BOOL LYNTO_STDCALL StreamSPI4(lyntox::ULONG index, lyntox::ULONG chipSelect,
                                               lyntox::ULONG length, lyntox::PVOID buffer);
};

inline const lyntox::HANDLE kOpenFailure = reinterpret_cast<lyntox::HANDLE>(std::intptr_t{-1});

}  // namespace spidemo::testing
