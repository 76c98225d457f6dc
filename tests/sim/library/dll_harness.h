// Shared by the tests that run under wine: LYNTOX.DLL loaded from beside the
// test program, the control channel reached from inside the test process, and
// lyntosim.exe run as a child process.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/lyntox.h"
#include "sim/channel/control_client.h"
#include "sim/channel/control_protocol.h"
#include "tests/win32/child_process.h"

namespace simtest {

// Loads the library once per process (on its own control channel, named after
// this process, unless LYNTOX_SIM_CHANNEL is set already) and resolves the
// five functions by name; fails the test when that is impossible.
const lyntox::Api& Api();
HMODULE Module();

// One request over the control channel, as lyntosim would send it; the
// reply of the library in this process.
lyntosim::ControlReply Control(const lyntosim::ControlRequest& request);
lyntosim::ControlReply Control(lyntosim::Command command, std::uint32_t count = 0,
                               lyntosim::FaultCall call = lyntosim::FaultCall::kOpen);

// The same, with what every program holding the library on the channel said.
lyntosim::ClientResult ControlAll(const lyntosim::ControlRequest& request,
                                  std::uint32_t timeoutMs = 5000);

// Waits up to 30 s until n programs hold the library on this process's
// channel; returns their status replies.
std::vector<lyntosim::ControlReply> WaitForHolders(std::size_t n);

// Back to a known state: no routine registered, plugged in, closed, no
// failures pending.
void Reset();

struct ToolRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;  // stdout and stderr together, with "\n" line ends
};
// Runs lyntosim.exe from the program directory with the given arguments.
ToolRun RunLyntosim(const std::wstring& arguments);

// How often text occurs in a tool's output.
std::size_t Occurrences(const std::string& output, const std::string& text);

// Sets an environment variable (inherited by children started meanwhile)
// and puts back the old value at the end of the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const std::wstring& value);
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();

 private:
  std::wstring name_;
  std::wstring old_;
  bool hadValue_ = false;
};

// sim_holder.exe from the program directory: another program holding the
// library, on the channel in this process's environment at the start.
class HolderProcess {
 public:
  explicit HolderProcess(const std::wstring& arguments = L"");
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;
  ~HolderProcess();  // ends it if it still runs

  bool Started() const { return child_.has_value(); }
  DWORD ProcessId() const { return child_ ? child_->Process().Id() : 0; }
  bool Running() const;
  HANDLE Process() const { return child_ ? child_->Process().Handle() : nullptr; }
  // Ends its input and waits for it: what it printed ("events <n> ...").
  std::string Finish();

 private:
  std::optional<spidemo::e2e::PipedChild> child_;
};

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
