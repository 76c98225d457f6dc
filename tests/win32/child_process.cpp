/*
 * Starts test programs suspended, places each in one shared kill-on-close job, and only then lets
 * it run; ChildProcess owns the resulting process handle, is move-only, and terminates the process
 * when destroyed. EnvironmentBlock builds each child's environment: this process's variables,
 * minus any name being overridden, followed by the overrides. PipedChild and RunTool both create
 * anonymous pipes and make their own ends non-inheritable. They start the child with the other
 * ends as its standard streams, then close those ends here, so reading sees the end once the child
 * is gone. RunTool polls its pipe against a deadline rather than blocking on it.
 */
#include "tests/win32/child_process.h"

#include <cwctype>
#include <utility>

namespace spidemo::e2e {

namespace {

// Environment names compare without regard to case, one towupper per character: "Path" matches
// "PATH", and strings of different length never match.
bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  }
  return true;
}

// Every program a test starts lives in this job, which ends them all when
// the test process ends, however it ends: a test that dies must not leave a
// program holding ctest's output open. Only those programs: what they start in
// turn (wine starts its desktop process from the first window program of a
// session) stays out of the job and outlives the test.
HANDLE ChildrenJob() {
  // Built once on first use and cached for the process's lifetime; this code never closes the
  // handle, so the kill-on-close limit takes effect when this process ends. A null from a failed
  // CreateJobObjectW is cached too, and then every Start fails.
  static const HANDLE job = [] {
    HANDLE created = CreateJobObjectW(nullptr, nullptr);
    if (created != nullptr) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
      limits.BasicLimitInformation.LimitFlags =
          JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
      SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }
    return created;
  }();
  return job;
}

}  // namespace

std::wstring EnvironmentBlock(const std::vector<EnvironmentSetting>& settings) {
  std::wstring block;
  // The environment strings form a list of null-terminated entries ended by an empty one; each
  // step skips past an entry's own terminator.
  if (wchar_t* current = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
      const std::wstring_view text(entry);
      // Entries such as "=C:=C:\dir" start with '='; their name runs to the second one.
      const std::size_t equals = text.find(L'=', 1);
      // With no '=' after the first character, equals is npos and the whole entry counts as the
      // name; "PATH=x" gives "PATH".
      const std::wstring_view name = text.substr(0, equals);
      bool replaced = false;
      // An inherited entry is dropped if any setting shares its name. Each override then appears
      // once, appended below. A setting whose name is not inherited is simply added.
      for (const EnvironmentSetting& s : settings) replaced = replaced || SameName(name, s.name);
      if (!replaced) block.append(text).push_back(L'\0');
    }
    FreeEnvironmentStringsW(current);
  }
  // Each setting is written as "name=value" with its own null; two settings with the same name
  // would both be written.
  for (const EnvironmentSetting& s : settings) {
    block.append(s.name).append(L"=").append(s.value).push_back(L'\0');
  }
  // The extra null ends the block: with an empty inherited environment and the single setting A=1,
  // the block is "A=1\0\0".
  block.push_back(L'\0');
  return block;
}

// The source is left with a null handle and id 0, so its destructor's Terminate does nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), id_(std::exchange(other.id_, 0)) {}

// The process this object already owns is ended and closed before the other's is taken; the
// self-check keeps an object from killing its own process.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Terminate();
    process_ = std::exchange(other.process_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

ChildProcess::~ChildProcess() { Terminate(); }

std::optional<ChildProcess> ChildProcess::Start(const std::wstring& exe,
                                                const std::wstring& arguments,
                                                const std::wstring& workingDirectory,
                                                const std::vector<EnvironmentSetting>& environment,
                                                HANDLE stdOut) {
  // The one-handle form sends both output and error to stdOut, gives no standard input, and hides
  // any console window.
  return Start(exe, arguments, workingDirectory, environment, {nullptr, stdOut, stdOut},
               CREATE_NO_WINDOW);
}

std::optional<ChildProcess> ChildProcess::Start(const std::wstring& exe,
                                                const std::wstring& arguments,
                                                const std::wstring& workingDirectory,
                                                const std::vector<EnvironmentSetting>& environment,
                                                const StandardHandles& handles,
                                                DWORD creationFlags) {
  // The executable is quoted so a path with spaces stays one argument; arguments are appended
  // exactly as given.
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  std::wstring block = EnvironmentBlock(environment);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  // Handles are inherited only if at least one standard stream is given; otherwise the child
  // inherits none.
  const bool redirected = handles.in != nullptr || handles.out != nullptr || handles.err != nullptr;
  if (redirected) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles.in;
    startup.hStdOutput = handles.out;
    startup.hStdError = handles.err;
  }
  PROCESS_INFORMATION info = {};
  // CreateProcessW may write into the command line, hence the writable copy's data(). The wide
  // block needs CREATE_UNICODE_ENVIRONMENT, and CREATE_SUSPENDED holds the child until it is in
  // the job. An empty working directory leaves the child in this process's one.
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, redirected,
                      CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | creationFlags, block.data(),
                      workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup,
                      &info)) {
    return std::nullopt;
  }
  // In the job before it runs a single instruction, so nothing it starts escapes.
  const HANDLE job = ChildrenJob();
  // If there is no job or the assignment fails, the suspended child is killed and both handles
  // closed, so it never runs outside the job.
  if (job == nullptr || !AssignProcessToJobObject(job, info.hProcess)) {
    TerminateProcess(info.hProcess, 0xDEAD);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return std::nullopt;
  }
  // The thread handle is needed only to resume; just the process handle is kept.
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  ChildProcess child;
  child.process_ = info.hProcess;
  child.id_ = info.dwProcessId;
  return child;
}

bool ChildProcess::Running() const {
  // A zero-time wait returns WAIT_TIMEOUT only while the process object is unsignaled, that is,
  // still running.
  return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> ChildProcess::WaitForExit(DWORD timeoutMs) const {
  // A null handle, a time-out and a failed wait all give nullopt; only an ended process yields its
  // code.
  if (process_ == nullptr || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

void ChildProcess::Terminate() {
  if (process_ == nullptr) return;
  // A live process is killed and then waited on for up to 10 seconds so termination has taken
  // effect before the handle closes.
  if (Running()) {
    TerminateProcess(process_, 0xDEAD);
    WaitForSingleObject(process_, 10000);
  }
  // Clearing the fields makes repeat calls do nothing, which the destructor and move assignment
  // rely on.
  CloseHandle(process_);
  process_ = nullptr;
  id_ = 0;
}

std::optional<PipedChild> PipedChild::Start(const std::wstring& exe, const std::wstring& arguments,
                                            const std::wstring& workingDirectory,
                                            const std::vector<EnvironmentSetting>& environment) {
  // Every pipe end is created inheritable here; the two kept by this object are made
  // non-inheritable below, so the child holds only its own ends.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  PipedChild child;
  HANDLE childInput = nullptr;
  HANDLE childOutput = nullptr;
  // The first pipe carries our writes (input_) to the child's reads (childInput); the second
  // carries the child's output and error (childOutput) to our reads (output_). On an early return,
  // child's destructor closes whatever ends it already holds.
  if (!CreatePipe(&childInput, &child.input_, &inherit, 0)) return std::nullopt;
  if (!CreatePipe(&child.output_, &childOutput, &inherit, 0)) {
    CloseHandle(childInput);
    return std::nullopt;
  }
  SetHandleInformation(child.input_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(child.output_, HANDLE_FLAG_INHERIT, 0);
  auto process = ChildProcess::Start(exe, arguments, workingDirectory, environment,
                                     {childInput, childOutput, childOutput}, CREATE_NO_WINDOW);
  // Only the child holds its ends now, so each pipe ends when the child does.
  CloseHandle(childInput);
  CloseHandle(childOutput);
  // On a failed start, child goes out of scope and its destructor closes input_ and output_.
  if (!process) return std::nullopt;
  child.process_ = std::move(*process);
  return child;
}

// The source is left with null handles and an empty ChildProcess, so its destructor closes and
// ends nothing.
PipedChild::PipedChild(PipedChild&& other) noexcept
    : process_(std::move(other.process_)),
      input_(std::exchange(other.input_, nullptr)),
      output_(std::exchange(other.output_, nullptr)) {}

// process_ is destroyed after this body runs, so the pipe ends close first and then a child still
// running is terminated.
PipedChild::~PipedChild() {
  CloseInput();
  if (output_) CloseHandle(output_);
}

bool PipedChild::Write(std::string_view bytes) {
  // A pipe write may take fewer bytes than offered; the loop goes on with the rest. A failed write
  // returns false, and so does a closed input_, even for empty bytes.
  while (input_ && !bytes.empty()) {
    DWORD wrote = 0;
    if (!WriteFile(input_, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr)) {
      return false;
    }
    bytes.remove_prefix(wrote);
  }
  return input_ != nullptr;
}

void PipedChild::CloseInput() {
  // input_ is nulled as it closes, so later Write calls and the destructor see it closed; the
  // child then reads end of input.
  if (input_) CloseHandle(std::exchange(input_, nullptr));
}

std::string PipedChild::ReadToEnd() {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  // Each read blocks until data arrives; the loop stops on a failed read, such as once every write
  // end has closed, or on a zero-byte read.
  while (output_ && ReadFile(output_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    text.append(buffer, got);
  }
  return text;
}

ToolRun RunTool(const std::wstring& exe, const std::wstring& arguments,
                const std::wstring& workingDirectory,
                const std::vector<EnvironmentSetting>& environment, DWORD timeoutMs) {
  ToolRun run;
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  // Without a pipe, run stays unfinished with empty output.
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::optional<ChildProcess> child =
      ChildProcess::Start(exe, arguments, workingDirectory, environment, writeEnd);
  // Only the child holds the write end now, so the read ends when it does.
  CloseHandle(writeEnd);
  if (child) {
    // A tool that hangs would keep the pipe open: stop it at the deadline.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
      DWORD available = 0;
      // The peek reports how many bytes can be read without blocking, so ReadFile below never
      // waits. It fails once the write end has closed and nothing is left.
      if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;  // closed
      if (available > 0) {
        std::string chunk(available, '\0');
        DWORD got = 0;
        if (!ReadFile(readEnd, chunk.data(), available, &got, nullptr)) break;
        run.output.append(chunk, 0, got);
        // While output keeps arriving, the loop goes straight back to read more.
        continue;
      }
      if (GetTickCount64() >= deadline) break;
      // When the child has ended but the pipe stays open, collection stops as soon as a second
      // peek finds nothing left, which still takes output written just before exit.
      if (!child->Running() && PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) &&
          available == 0) {
        break;
      }
      // The 5 ms pause keeps the idle loop from spinning.
      Sleep(5);
    }
    // The zero wait reads the code only if the tool has ended; a tool still running at the
    // deadline leaves finished false and is terminated when child is destroyed at the end of this
    // function.
    if (const auto code = child->WaitForExit(0)) {
      run.finished = true;
      run.exitCode = *code;
    }
  }
  // Every path past a successful CreatePipe closes the read end.
  CloseHandle(readEnd);
  return run;
}

}  // namespace spidemo::e2e
