/*
 * Prepares a scratch folder holding spixfer.exe and the chosen LYNTOX.DLL build, with an
 * environment list whose first entry names a control channel unique to the process and the call;
 * Set only appends behind it. Run gives every call its own numbered stream files and reads output
 * and error back after the child ends or the wait runs out, while Start leaves the child running.
 * Sim, Status and Journal read the simulator's state through lyntosim.exe on that channel or from
 * the journal file.
 */
#include "tests/console/xfer_folder.h"

#include <atomic>

#include "tests/win32/wait_until.h"

namespace spidemo::e2e {
namespace {

std::wstring Built(std::wstring_view name) { return ProgramFolder() + L"\\" + std::wstring(name); }

HANDLE InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
  // The inherit flag lets the child receive the handle as a standard stream. Sharing read and
  // write leaves the file open to other handles meanwhile.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<XferFolder> XferFolder::Create(XferLibrary library, std::string* error,
                                             std::wstring_view lacking) {
  // Atomic, so Create on several threads never reuses a number. With the process id it keeps
  // channels apart across test processes, e.g. xfer.1234.0 then xfer.1234.1.
  static std::atomic<unsigned> serial{0};
  auto scratch = ScratchFolder::Create(L"xfer");
  if (!scratch) {
    *error = "cannot create a temporary folder";
    return std::nullopt;
  }
  XferFolder folder(std::move(*scratch), L"xfer." + std::to_wstring(GetCurrentProcessId()) + L"." +
                                             std::to_wstring(serial++));
  bool copied = folder.folder_.CopyIn(Built(L"spixfer.exe"), L"spixfer.exe");
  switch (library) {
    case XferLibrary::kSimulated:
      copied = copied && folder.folder_.CopyIn(Built(L"LYNTOX.DLL"), L"LYNTOX.DLL");
      break;
    case XferLibrary::kJournaled:
      // The journalling build takes the library's name, and the simulated one goes beside it as
      // lyntox_sim.dll.
      copied = copied && folder.folder_.CopyIn(Built(L"e2e\\journal\\LYNTOX.DLL"), L"LYNTOX.DLL") &&
               folder.folder_.CopyIn(Built(L"LYNTOX.DLL"), L"lyntox_sim.dll");
      break;
    case XferLibrary::kLacking:
      // lacking names the one missing export, so L"LYNTO_SetStream" selects
      // e2e\without_LYNTO_SetStream\LYNTOX.DLL.
      copied = copied && folder.folder_.CopyIn(
                             Built(L"e2e\\without_" + std::wstring(lacking) + L"\\LYNTOX.DLL"),
                             L"LYNTOX.DLL");
      break;
    case XferLibrary::kNone:
      break;
  }
  if (!copied) {
    *error = "cannot copy spixfer.exe and its library into the folder";
    return std::nullopt;
  }
  return folder;
}

bool XferFolder::WriteFile(std::wstring_view name, std::string_view bytes) const {
  const HANDLE file =
      CreateFileW(File(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  return ok;
}

void XferFolder::Set(std::wstring name, std::wstring value) {
  environment_.push_back({std::move(name), std::move(value)});
}

XferRun XferFolder::Run(const std::wstring& arguments, std::string_view input,
                        DWORD timeoutMs) const {
  XferRun run;
  // Files of its own for each run: under wine a process may hold its
  // inherited handles for a moment after it has ended.
  const std::wstring n = std::to_wstring(runs_++);
  // The input file is written even for empty input, giving the child an immediate end of file. If
  // writing fails, the run returns unfinished and empty.
  if (!WriteFile(L"stdin-" + n + L".bin", input)) return run;
  const HANDLE in = InheritableFile(File(L"stdin-" + n + L".bin"), GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = InheritableFile(File(L"stdout-" + n + L".bin"), GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = InheritableFile(File(L"stderr-" + n + L".txt"), GENERIC_WRITE, CREATE_ALWAYS);
  // If a handle fails, or the child does not start or exit within timeoutMs, finished stays false,
  // though the stream files are still read.
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
    auto child = ChildProcess::Start(File(L"spixfer.exe"), arguments, Path(), environment_,
                                     {in, out, err}, CREATE_NO_WINDOW);
    if (child) {
      if (const auto code = child->WaitForExit(timeoutMs)) {
        run.finished = true;
        run.exitCode = *code;
      }
    }
  }
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  run.out = ReadFile(L"stdout-" + n + L".bin").value_or("");
  run.err = ReadFile(L"stderr-" + n + L".txt").value_or("");
  return run;
}

std::optional<ChildProcess> XferFolder::Start(const std::wstring& arguments, DWORD creationFlags,
                                              HANDLE* inputWrite) const {
  HANDLE in = nullptr;
  if (inputWrite != nullptr) {
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    if (!CreatePipe(&in, inputWrite, &inherit, 0)) return std::nullopt;
    // The write end is made non-inheritable so the child gets only the read end. Once the parent's
    // read end is closed below, closing the test's write end gives the child end of file.
    SetHandleInformation(*inputWrite, HANDLE_FLAG_INHERIT, 0);
  }
  const HANDLE out = InheritableFile(File(L"stdout.txt"), GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = InheritableFile(File(L"stderr.txt"), GENERIC_WRITE, CREATE_ALWAYS);
  auto child = ChildProcess::Start(File(L"spixfer.exe"), arguments, Path(), environment_,
                                   {in, out, err}, creationFlags);
  for (HANDLE h : {in, out, err}) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  return child;
}

ToolRun XferFolder::Sim(const std::wstring& command) const {
  ToolRun run;
  // The library opens its control channel on a thread of its own once it
  // is first called: until then lyntosim finds no one (exit 2).
  constexpr DWORD kUnreachable = 2;
  WaitUntil([&] {
    // Only the first environment entry, the channel set by the constructor, is passed, and the
    // call repeats while lyntosim finishes with exit 2.
    run = RunTool(Built(L"lyntosim.exe"), command, ProgramFolder(), {environment_.front()}, 30000);
    return !run.finished || run.exitCode != kUnreachable;
  });
  return run;
}

std::optional<SimStatus> XferFolder::Status() const {
  const ToolRun run = Sim(L"status");
  if (!run.finished || run.exitCode != 0) return std::nullopt;
  return ParseSimStatus(run.output);
}

std::vector<JournalEntry> XferFolder::Journal() const {
  const auto text = ReadFile(L"lyntox_calls.log");
  if (!text) return {};
  // A missing log and an unparsable one both give an empty list.
  return ParseJournal(*text).value_or(std::vector<JournalEntry>{});
}

}  // namespace spidemo::e2e
