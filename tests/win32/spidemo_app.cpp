/*
 * Starts spidemo.exe from a fresh ScratchFolder with a chosen LYNTOX.DLL arrangement and drives it
 * from the test process. Launch stages the files, passes the simulator settings and a per-instance
 * channel name through the environment, then polls until the main window or a start-up message box
 * appears. The accessors and actions reach controls by id through remote_window's messages. Sim
 * and Status reach the same library through lyntosim.exe over that channel.
 */
#include "tests/win32/spidemo_app.h"

#include <atomic>

#include "panel/control_ids.h"
#include "tests/win32/remote_window.h"

namespace spidemo::e2e {

namespace {

// Returned by the text readers whenever the program does not answer.
constexpr wchar_t kNoAnswer[] = L"<no answer>";
constexpr DWORD kToolTimeoutMs = 30000;

// A file in the folder this test program runs from, where the built outputs are looked up.
std::wstring Built(std::wstring_view name) { return ProgramFolder() + L"\\" + std::wstring(name); }

std::string Narrow(std::wstring_view text) {
  std::string out;
  // Used only for error texts: each non-ASCII character becomes '?', so L"é" gives "?".
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::wstring UniqueChannel() {
  static std::atomic<unsigned> serial{0};
  // The process id plus a serial keeps every app on its own channel, even across parallel test
  // processes; for example, "e2e.4120.0" then "e2e.4120.1".
  return L"e2e." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(serial++);
}

// Puts the program and the chosen library in place; returns the folder to
// start the program in, or nullopt.
std::optional<std::wstring> Stage(const ScratchFolder& folder, const LaunchOptions& options,
                                  std::wstring& exe, std::vector<EnvironmentSetting>& environment,
                                  std::string* error) {
  const auto fail = [&](std::string why) {
    *error = std::move(why);
    return std::nullopt;
  };
  // Both default to the folder root; only the kInWorkingDir and kOnPath cases change them.
  std::wstring workingDir = folder.Path();
  std::wstring appDir = folder.Path();
  const std::wstring simDll = Built(L"LYNTOX.DLL");
  switch (options.library) {
    case LibraryChoice::kSimulated:
      if (!folder.CopyIn(simDll, L"LYNTOX.DLL")) return fail("cannot copy LYNTOX.DLL");
      break;
    case LibraryChoice::kJournaled:
      if (!folder.CopyIn(Built(L"e2e\\journal\\LYNTOX.DLL"), L"LYNTOX.DLL") ||
          !folder.CopyIn(simDll, L"lyntox_sim.dll")) {
        return fail("cannot copy the journaling library");
      }
      break;
    case LibraryChoice::kLacking:
      // Each lacking export has its own build folder, for example
      // e2e\without_LYNTO_SetStream\LYNTOX.DLL.
      if (!folder.CopyIn(Built(L"e2e\\without_" + options.lacking + L"\\LYNTOX.DLL"),
                         L"LYNTOX.DLL")) {
        return fail("no library built without " + Narrow(options.lacking));
      }
      break;
    case LibraryChoice::kNone:
      break;
    case LibraryChoice::kInWorkingDir:
    case LibraryChoice::kOnPath: {
      // The program gets a folder of its own; the library sits elsewhere.
      const auto app = folder.Subfolder(L"app");
      const auto planted = folder.Subfolder(L"planted");
      if (!app || !planted) return fail("cannot make subfolders");
      appDir = *app;
      // The journaling library: mapped anywhere, it leaves a log beside itself.
      if (!CopyFileW(Built(L"e2e\\journal\\LYNTOX.DLL").c_str(),
                     (*planted + L"\\LYNTOX.DLL").c_str(), FALSE) ||
          !CopyFileW(simDll.c_str(), (*planted + L"\\lyntox_sim.dll").c_str(), FALSE)) {
        return fail("cannot plant LYNTOX.DLL");
      }
      if (options.library == LibraryChoice::kInWorkingDir) {
        workingDir = *planted;
      } else {
        std::wstring path(32767, L'\0');
        // The returned length excludes the terminator and is 0 when PATH is unset, which leaves
        // just the planted folder and a semicolon.
        path.resize(GetEnvironmentVariableW(L"PATH", path.data(), 32767));
        environment.push_back({L"PATH", *planted + L";" + path});
      }
      break;
    }
  }
  exe = appDir + L"\\spidemo.exe";
  if (!CopyFileW(Built(L"spidemo.exe").c_str(), exe.c_str(), FALSE)) {
    return fail("cannot copy spidemo.exe");
  }
  return workingDir;
}

BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM found) {
  // Returns FALSE to stop the enumeration at the first window of the main class.
  if (ClassOf(hwnd) != kMainWindowClass) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

}  // namespace

std::unique_ptr<SpidemoApp> SpidemoApp::Launch(const LaunchOptions& options, std::string* error) {
  auto folder = ScratchFolder::Create(L"app");
  if (!folder) {
    *error = "cannot create a temporary folder";
    return nullptr;
  }
  // Constructed before staging so that folder_ owns the copied files and removes them on every
  // failed return below.
  std::unique_ptr<SpidemoApp> app(new SpidemoApp(std::move(*folder), UniqueChannel()));
  std::wstring exe;
  std::vector<EnvironmentSetting> environment = {
      {L"LYNTOX_SIM_TARGET", options.target},
      {L"LYNTOX_SIM_PLUGGED", options.plugged ? L"1" : L"0"},
      {L"LYNTOX_SIM_CHANNEL", app->channel_},
  };
  // The caller's extra variables follow the three simulator settings, and Stage may append PATH
  // after them.
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  const auto workingDir = Stage(app->folder_, options, exe, environment, error);
  if (!workingDir) return nullptr;
  auto process = ChildProcess::Start(exe, L"", *workingDir, environment);
  if (!process) {
    *error = "CreateProcess failed: " + std::to_string(GetLastError());
    return nullptr;
  }
  app->process_ = std::move(*process);
  const DWORD pid = app->ProcessId();
  // Start-up messages are shown before the window is.
  std::optional<MessageBoxView> box;
  const bool up = WaitUntil([&] {
    if (!app->process_.Running()) return true;
    const auto windows = VisibleWindowsOf(pid, kMainWindowClass);
    if (!windows.empty()) app->window_ = windows.front();
    // Also true once the process has ended, so a crash ends the wait early. box keeps the last box
    // found.
    return app->window_ != nullptr || (box = FindMessageBox(pid)).has_value();
  });
  // Checked before up, because an ended process also makes the wait succeed.
  if (!app->process_.Running()) {
    *error = "spidemo.exe ended during start-up";
    return nullptr;
  }
  if (!up) {
    *error = "neither the window nor a message box appeared";
    return nullptr;
  }
  // Here up was true with no window found, so box holds the message box from the last poll.
  if (app->window_ == nullptr) {
    // The window exists, hidden, while a start-up message is up.
    EnumThreadWindows(GetWindowThreadProcessId(box->hwnd, nullptr), FindMainWindow,
                      reinterpret_cast<LPARAM>(&app->window_));
  }
  return app;
}

SpidemoApp::~SpidemoApp() {
  if (!process_.Running()) return;
  PostMessageW(window_, WM_CLOSE, 0, 0);
  WaitUntil(
      [&] {
        if (const auto box = MessageBox()) {
          // Each box that holds up the close is answered with its first listed button, or IDOK
          // when no buttons were read.
          Answer(*box, box->buttons.empty() ? IDOK : box->buttons[0]);
        }
        return !process_.Running();
      },
      10000);
  process_.Terminate();
}

std::wstring SpidemoApp::Caption() const { return ReadText(window_).value_or(kNoAnswer); }

std::wstring SpidemoApp::LengthText() const {
  return ReadText(Control(kIdCountBox)).value_or(kNoAnswer);
}

std::wstring SpidemoApp::DataText() const {
  return ReadText(Control(kIdDataBox)).value_or(kNoAnswer);
}

bool SpidemoApp::ReadWriteEnabled() const {
  return IsWindowEnabled(Control(kIdReadWriteButton)) != 0;
}

std::optional<BitOrder> SpidemoApp::SelectedBitOrder() const {
  const auto msb = IsChecked(Control(kIdMsbFirstOption));
  const auto lsb = IsChecked(Control(kIdLsbFirstOption));
  if (!msb || !lsb || *msb == *lsb) return std::nullopt;
  return *msb ? BitOrder::kMsbFirst : BitOrder::kLsbFirst;
}

bool SpidemoApp::TypeLength(std::wstring_view text) const {
  return WriteText(Control(kIdCountBox), text);
}

bool SpidemoApp::TypeData(std::wstring_view text) const {
  return WriteText(Control(kIdDataBox), text);
}

bool SpidemoApp::ChooseBitOrder(BitOrder order) const {
  if (!PostClick(Control(order == BitOrder::kMsbFirst ? kIdMsbFirstOption : kIdLsbFirstOption)))
    return false;
  // The click is posted, so the selection is polled until the program has handled it.
  return WaitUntil([&] { return SelectedBitOrder() == order; });
}

bool SpidemoApp::PressReadWrite() const { return PostClick(Control(kIdReadWriteButton)); }

bool SpidemoApp::Flush(DWORD timeoutMs) const {
  // The hidden relay button's pushed state is a marker with no effect on the
  // program: set by a posted message, it shows once the queue before it is done.
  HWND marker = Control(kIdRelayButton);
  DWORD_PTR state = 0;
  // Posted, so it is handled only after everything posted to the thread before it, whether by the
  // program's own loop or by a modal one.
  if (!PostMessageW(marker, BM_SETSTATE, TRUE, 0)) return false;
  const bool seen = WaitUntil(
      [&] {
        return SendMessageTimeoutW(marker, BM_GETSTATE, 0, 0, SMTO_NORMAL, kSendTimeoutMs,
                                   &state) &&
               (state & BST_PUSHED) != 0;
      },
      timeoutMs);
  SendMessageTimeoutW(marker, BM_SETSTATE, FALSE, 0, SMTO_NORMAL, kSendTimeoutMs, &state);
  return seen;
}

bool SpidemoApp::WaitForState(bool open) const {
  return WaitUntil([&] {
    // Both must agree; for example, open waits for the plugged caption and an enabled Read\Write
    // button.
    return Caption() == (open ? kCaptionPlugged : kCaptionUnplugged) && ReadWriteEnabled() == open;
  });
}

ToolRun SpidemoApp::Sim(const std::wstring& command) const {
  // Only the channel is passed, so the tool talks to this instance's library.
  const std::vector<EnvironmentSetting> environment = {{L"LYNTOX_SIM_CHANNEL", channel_}};
  ToolRun run;
  // The library opens its control channel on a thread of its own once it is
  // first called, so right after start-up it may not answer yet.
  constexpr DWORD kUnreachable = 2;
  WaitUntil([&] {
    run = RunTool(Built(L"lyntosim.exe"), command, ProgramFolder(), environment, kToolTimeoutMs);
    // Retries only while the tool finished with exit code 2 and the program is still running. A
    // timed-out run or any other exit code is returned at once.
    return !run.finished || run.exitCode != kUnreachable || !process_.Running();
  });
  return run;
}

std::optional<SimStatus> SpidemoApp::Status() const {
  const ToolRun run = Sim(L"status");
  // A tool run that timed out or exited nonzero gives nullopt.
  if (!run.finished || run.exitCode != 0) return std::nullopt;
  return ParseSimStatus(run.output);
}

std::vector<JournalEntry> SpidemoApp::Journal() const {
  const auto text = ReadWholeFile(folder_.File(L"lyntox_calls.log"));
  if (!text) return {};
  // A missing log and an unparsable log both give an empty list.
  return ParseJournal(*text).value_or(std::vector<JournalEntry>{});
}

std::optional<DWORD> SpidemoApp::Close(DWORD timeoutMs) const {
  // When WM_CLOSE cannot be posted, this only checks, without waiting, whether the process has
  // already ended.
  if (!PostMessageW(window_, WM_CLOSE, 0, 0)) return process_.WaitForExit(0);
  return process_.WaitForExit(timeoutMs);
}

}  // namespace spidemo::e2e
