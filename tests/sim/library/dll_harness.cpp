/*
 * Loads LYNTOX.DLL once per test process, on its own control channel, and gives tests a way to
 * steer it. Control and WaitForHolders go through ControlAll, which sends requests to every
 * program holding the channel. RunLyntosim and HolderProcess start lyntosim.exe and sim_holder.exe
 * as children; ScopedEnvironment swaps one variable for a scope. NotifyLog is a process-wide
 * singleton: its Routine is the callback tests register, and it records every status until Reset
 * clears it.
 */
#include "tests/sim/library/dll_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "device/bind_exports_win32.h"
#include "device/module_folder_win32.h"
#include "sim/channel/control_channel.h"
#include "sim/channel/control_client.h"
#include "sim/tool/lyntosim_cli.h"

namespace simtest {

namespace {

struct Loaded {
  HMODULE module = nullptr;
  lyntox::Api api;
};

Loaded Load() {
  // LYNTOX_SIM_CHANNEL is set only when it is absent (a zero return from the length query). It is
  // set here, before the library is loaded, because the library keeps the channel it started with.
  // The name is made from the process id, so separate test processes get separate channels.
  if (GetEnvironmentVariableW(L"LYNTOX_SIM_CHANNEL", nullptr, 0) == 0) {
    const std::wstring channel = L"test." + std::to_wstring(GetCurrentProcessId());
    SetEnvironmentVariableW(L"LYNTOX_SIM_CHANNEL", channel.c_str());
  }
  Loaded loaded;
  loaded.module = LoadLibraryW((spidemo::ModuleFolder() + L"\\LYNTOX.DLL").c_str());
  // When the load fails, the export table stays empty. Api() then reports the failure along with
  // GetLastError.
  if (!loaded.module) return loaded;
  lyntox::Api& api = loaded.api;
  // A missing export leaves the table empty, which Api() reports.
  lyntox::BindExports(loaded.module, api);
  // Any call brings the simulator up, and with it the control channel.
  if (api.LYNTO_CloseDevice) api.LYNTO_CloseDevice(0);
  return loaded;
}

const Loaded& TheDll() {
  // This function-local static loads the library once per process, on first use. The module is
  // never freed here.
  static const Loaded loaded = Load();
  return loaded;
}

}  // namespace

const lyntox::Api& Api() {
  const Loaded& dll = TheDll();
  // These are non-fatal expectations, so each call reports a missing module or export in whichever
  // test calls it, and still returns the table.
  EXPECT_NE(dll.module, nullptr) << "LoadLibrary of LYNTOX.DLL failed: " << GetLastError();
  const lyntox::Api& api = dll.api;
  EXPECT_TRUE(api.LYNTO_OpenDevice && api.LYNTO_CloseDevice && api.LYNTO_SetDeviceNotify &&
              api.LYNTO_SetStream && api.LYNTO_StreamSPI4)
      << "an export is missing";
  return api;
}

HMODULE Module() { return TheDll().module; }

lyntosim::ClientResult ControlAll(const lyntosim::ControlRequest& request,
                                  std::uint32_t timeoutMs) {
  // Api() is called first so that the library is loaded, and has started its channel, before any
  // request is sent.
  Api();
  const auto names = lyntosim::ChannelNamesFromEnvironment();
  EXPECT_TRUE(names);
  if (!names) return {};
  // The library claims its channel on a thread of its own: allow it a moment.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Only kNoLibrary is retried, every 20 ms. Success or any other error returns at once. Past the
  // 10 s deadline, the last kNoLibrary result is returned.
  for (;;) {
    lyntosim::ClientResult result = lyntosim::SendControlRequest(*names, request, timeoutMs);
    if (result.error != lyntosim::ClientError::kNoLibrary ||
        std::chrono::steady_clock::now() > deadline) {
      return result;
    }
    Sleep(20);
  }
}

lyntosim::ControlReply Control(const lyntosim::ControlRequest& request) {
  const lyntosim::ClientResult result = ControlAll(request);
  if (result.error != lyntosim::ClientError::kNone) {
    for (const std::string& line : lyntosim::FailureLines(request, result)) ADD_FAILURE() << line;
    return {};
  }
  for (const lyntosim::ControlReply& reply : result.replies) {
    // Several programs can hold the channel, so the reply is picked by this process's id.
    if (reply.status.processId == GetCurrentProcessId()) return reply;
  }
  ADD_FAILURE() << "the library in this process did not answer";
  return {};
}

std::vector<lyntosim::ControlReply> WaitForHolders(std::size_t n) {
  // The status request is polled every 20 ms until exactly n replies arrive, for up to 30 s. The
  // last replies are returned even when the count never matched, so the caller must check the
  // size.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<lyntosim::ControlReply> replies;
  do {
    replies = ControlAll(lyntosim::ControlRequest{lyntosim::Command::kStatus}).replies;
    if (replies.size() == n) break;
    Sleep(20);
  } while (std::chrono::steady_clock::now() < deadline);
  return replies;
}

lyntosim::ControlReply Control(lyntosim::Command command, std::uint32_t count,
                               lyntosim::FaultCall call) {
  // ControlRequest takes command, call, count, which is a different order from this function's
  // parameters.
  return Control(lyntosim::ControlRequest{command, call, count});
}

// The routine is cancelled first, so the plug below and any events it causes are not recorded.
// Each of the four functions then gets a fault count of 0. Clear runs last, and it also drops any
// hook.
void Reset() {
  const lyntox::Api& api = Api();
  api.LYNTO_SetDeviceNotify(0, nullptr, nullptr);
  Control(lyntosim::Command::kPlug);
  for (auto call : {lyntosim::FaultCall::kOpen, lyntosim::FaultCall::kNotify,
                    lyntosim::FaultCall::kSetStream, lyntosim::FaultCall::kStream}) {
    Control(lyntosim::Command::kFail, 0, call);
  }
  api.LYNTO_CloseDevice(0);
  NotifyLog::Instance().Clear();
}

ToolRun RunLyntosim(const std::wstring& arguments) {
  // Not the shared RunTool: with it, under wine, the next test here could not
  // remove the folder this one used (the trace file the tool inherited from
  // this process, or the folder it ran in, still held), though the tool had
  // ended. Neither the job nor the suspended start was the cause; until the
  // cause is found this stays the plain start it always was.
  ToolRun run;
  // The pipe is created inheritable. Only the read end is then made private (next step), so the
  // child inherits just the write end.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe failed";
    return run;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  const std::wstring exe = spidemo::ModuleFolder() + L"\\lyntosim.exe";
  std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  // Our copy of the write end is closed right after the start. ReadFile then ends once every
  // holder of the write end has closed it.
  CloseHandle(writeEnd);
  if (!started) {
    ADD_FAILURE() << "cannot start lyntosim.exe: " << GetLastError();
    CloseHandle(readEnd);
    return run;
  }
  char buffer[4096];
  DWORD got = 0;
  // Reading stops when ReadFile fails, as on a broken pipe, or reads 0 bytes.
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    run.output.append(buffer, got);
  }
  CloseHandle(readEnd);
  // The C runtime writes text-mode line ends.
  std::erase(run.output, '\r');
  // The 30 s wait starts only after the output has closed. On timeout the child is terminated with
  // code 99. If the start failed, exitCode keeps 0xFFFFFFFF.
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "lyntosim.exe did not finish";
    TerminateProcess(process.hProcess, 99);
  }
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

ScopedEnvironment::ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name) {
  wchar_t buffer[256] = {};
  const DWORD n = GetEnvironmentVariableW(name, buffer, 256);
  // A return of 256 or more is the size needed, not a value. Such a long value, like an empty one
  // (0), counts as absent, and the destructor then deletes the variable.
  hadValue_ = n > 0 && n < 256;
  if (hadValue_) old_.assign(buffer, n);
  SetEnvironmentVariableW(name, value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
  // A null value deletes the variable.
  SetEnvironmentVariableW(name_.c_str(), hadValue_ ? old_.c_str() : nullptr);
}

HolderProcess::HolderProcess(const std::wstring& arguments)
    : child_(spidemo::e2e::PipedChild::Start(spidemo::ModuleFolder() + L"\\sim_holder.exe",
                                             arguments, L"", {})) {
  // When the start fails, child_ stays empty. Started() reports this, and Finish returns an empty
  // string.
  if (!child_) ADD_FAILURE() << "cannot start sim_holder.exe: " << GetLastError();
}

HolderProcess::~HolderProcess() = default;  // the child ends with its handle

bool HolderProcess::Running() const { return child_ && child_->Process().Running(); }

std::string HolderProcess::Finish() {
  if (!child_) return {};
  // Closing its input tells the holder to end. All output is read before waiting for the exit.
  child_->CloseInput();
  std::string text = child_->ReadToEnd();
  std::erase(text, '\r');
  if (!child_->Process().WaitForExit(60000)) ADD_FAILURE() << "sim_holder.exe did not finish";
  return text;
}

NotifyLog& NotifyLog::Instance() {
  static NotifyLog log;
  return log;
}

// The hook is copied under the lock but run without it. It may therefore block, or call the
// library, without holding mutex_. The status and thread id are recorded afterwards, and WaitFor
// is woken.
void LYNTO_STDCALL NotifyLog::Routine(lyntox::ULONG status) {
  NotifyLog& log = Instance();
  std::function<void(lyntox::ULONG)> hook;
  {
    std::lock_guard lock(log.mutex_);
    hook = log.hook_;
  }
  if (hook) hook(status);
  std::lock_guard lock(log.mutex_);
  log.statuses_.push_back(status);
  log.threads_.push_back(GetCurrentThreadId());
  log.changed_.notify_all();
}

void NotifyLog::Clear() {
  std::lock_guard lock(mutex_);
  statuses_.clear();
  threads_.clear();
  hook_ = nullptr;
}

void NotifyLog::SetHook(std::function<void(lyntox::ULONG)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

std::vector<lyntox::ULONG> NotifyLog::WaitFor(std::size_t n) {
  std::unique_lock lock(mutex_);
  // This gives up after 30 s with whatever has been recorded, so callers compare the size.
  changed_.wait_for(lock, std::chrono::seconds(30), [&] { return statuses_.size() >= n; });
  return statuses_;
}

std::vector<DWORD> NotifyLog::Threads() {
  std::lock_guard lock(mutex_);
  return threads_;
}

std::size_t NotifyLog::Count() {
  std::lock_guard lock(mutex_);
  return statuses_.size();
}

std::size_t Occurrences(const std::string& output, const std::string& text) {
  std::size_t n = 0;
  // The search resumes one character past each match, so overlaps count: "aa" in "aaa" gives 2. An
  // empty text matches at every position, so "" in "ab" gives 3.
  for (std::size_t at = output.find(text); at != std::string::npos;
       at = output.find(text, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace simtest
