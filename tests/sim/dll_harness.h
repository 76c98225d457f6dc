// Shared by the tests that run under wine: LYNTOX.DLL loaded from beside the
// test program, the control channel reached from inside the test process, and
// lyntosim.exe run as a child process.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/lyntox.h"
#include "sim/control_protocol.h"

namespace simtest {

// The directory of the running test program, with a trailing backslash.
std::wstring ProgramDirectory();

// Loads the library once per process (on its own control channel, named after
// this process, unless LYNTOX_SIM_CHANNEL is set already) and resolves the
// five functions by name; fails the test when that is impossible.
const lyntox::Api& Api();
HMODULE Module();

// One request over the control channel, as lyntosim would send it.
lyntosim::ControlReply Control(const lyntosim::ControlRequest& request);
lyntosim::ControlReply Control(lyntosim::Command command, std::uint32_t count = 0,
                               lyntosim::FaultCall call = lyntosim::FaultCall::kOpen);

// Back to a known state: no routine registered, plugged in, closed, no
// failures pending.
void Reset();

struct ToolRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;  // stdout and stderr together, with "\n" line ends
};
// Runs lyntosim.exe from the program directory with the given arguments.
ToolRun RunLyntosim(const std::wstring& arguments);

// What the notification routine saw.
class NotifyLog {
 public:
  static NotifyLog& Instance();
  // The routine to register; it runs hook (if set) and then records.
  static void LYNTO_STDCALL Routine(lyntox::ULONG status);

  void Clear();
  void SetHook(std::function<void(lyntox::ULONG)> hook);
  // Waits up to 30 s for n calls; returns the statuses seen so far.
  std::vector<lyntox::ULONG> WaitFor(std::size_t n);
  std::vector<DWORD> Threads();
  std::size_t Count();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<lyntox::ULONG> statuses_;
  std::vector<DWORD> threads_;
  std::function<void(lyntox::ULONG)> hook_;
};

}  // namespace simtest
