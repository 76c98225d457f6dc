// Start-up of spidemo.exe under wine, from CreateProcess to its window ready
// (shown, every window of it painted, and answering a sent message), beside a
// minimal one-window Win32 program (e2e_minimal_window.exe) started the same
// way from the same folder, in turns, in one run. The time to the window
// merely becoming visible is printed as well.
//
// Usage: e2e_startup_bench [runs]   (runs of each program, default 11)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "bench/e2e/sample_stats.h"
#include "panel/control_ids.h"
#include "tests/win32/child_process.h"
#include "tests/win32/remote_window.h"
#include "tests/win32/scratch_folder.h"
#include "tests/win32/wait_until.h"

namespace {

using namespace spidemo::e2e;

struct Program {
  const char* label;
  std::wstring exe;
  std::wstring className;
};

struct StartupTimes {
  double shown = 0;  // ms to the window being visible
  double ready = 0;  // ms to visible, painted and answering
};

BOOL CALLBACK CollectChild(HWND child, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(child);
  return TRUE;
}

// No window of the tree has anything left to paint.
bool Painted(HWND window) {
  std::vector<HWND> tree = {window};
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&tree));
  for (HWND hwnd : tree) {
    if (IsWindowVisible(hwnd) && GetUpdateRect(hwnd, nullptr, FALSE)) return false;
  }
  return true;
}

// Times from just before CreateProcess; the program is then closed. nullopt
// if it never got ready.
std::optional<StartupTimes> TimeToReady(const Program& program, const std::wstring& folder,
                                        const std::vector<EnvironmentSetting>& environment) {
  const double start = NowMicroseconds();
  auto child = ChildProcess::Start(program.exe, L"", folder, environment);
  if (!child) return std::nullopt;
  HWND window = nullptr;
  const bool shown = WaitUntil(
      [&] {
        const auto found = VisibleWindowsOf(child->Id(), program.className);
        if (!found.empty()) window = found.front();
        return window != nullptr;
      },
      kLivenessTimeoutMs, 1);
  const double shownAt = NowMicroseconds();
  if (!shown) return std::nullopt;
  // An answered message first: the window's thread is in its message loop,
  // past the start-up; then nothing may be left to paint.
  const bool ready = WaitUntil(
      [&] {
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &ignored) !=
                   0 &&
               Painted(window);
      },
      kLivenessTimeoutMs, 1);
  const double readyAt = NowMicroseconds();
  if (!ready) return std::nullopt;
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (!child->WaitForExit(kLivenessTimeoutMs)) return std::nullopt;
  return StartupTimes{(shownAt - start) / 1000, (readyAt - start) / 1000};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 11;
  if (runs < 1 || runs > 1000) {
    std::fprintf(stderr, "usage: e2e_startup_bench [runs, 1 to 1000]\n");
    return 2;
  }
  const auto folder = ScratchFolder::Create(L"startup-bench");
  const std::wstring built = ProgramFolder() + L"\\";
  if (!folder || !folder->CopyIn(built + L"spidemo.exe", L"spidemo.exe") ||
      !folder->CopyIn(built + L"LYNTOX.DLL", L"LYNTOX.DLL") ||
      !folder->CopyIn(built + L"e2e_minimal_window.exe", L"e2e_minimal_window.exe")) {
    std::fprintf(stderr, "cannot prepare a folder with the programs\n");
    return 1;
  }
  const Program programs[] = {
      {"spidemo.exe", folder->File(L"spidemo.exe"), spidemo::kMainWindowClass},
      {"minimal window", folder->File(L"e2e_minimal_window.exe"), L"spidemo.minimalWindow"},
  };
  const std::vector<EnvironmentSetting> environment = {
      {L"LYNTOX_SIM_TARGET", L"flash"},
      {L"LYNTOX_SIM_PLUGGED", L"1"},
      {L"LYNTOX_SIM_CHANNEL", L"startup-bench." + std::to_wstring(GetCurrentProcessId())}};

  // One start of each first, not counted: the first start in a wine
  // session maps libraries the later ones find ready.
  std::vector<double> shown[2];
  std::vector<double> ready[2];
  for (int run = -1; run < runs; ++run) {
    for (int p = 0; p < 2; ++p) {
      const auto times = TimeToReady(programs[p], folder->Path(), environment);
      if (!times) {
        std::fprintf(stderr, "%s did not get ready\n", programs[p].label);
        return 1;
      }
      if (run >= 0) {
        shown[p].push_back(times->shown);
        ready[p].push_back(times->ready);
      }
    }
  }
  std::printf("Start-up under wine, CreateProcess to window ready (shown, painted, answering):\n");
  const SampleStats app = Summarise(ready[0]);
  const SampleStats minimal = Summarise(ready[1]);
  PrintStats(programs[0].label, app, ready[0].size(), "ms");
  PrintStats(programs[1].label, minimal, ready[1].size(), "ms");
  std::printf("ratio of medians (spidemo.exe / minimal window): %.2f (target 1.3 or less)\n",
              app.median / minimal.median);
  std::printf("CreateProcess to window shown (not yet painted):\n");
  PrintStats(programs[0].label, Summarise(shown[0]), shown[0].size(), "ms");
  PrintStats(programs[1].label, Summarise(shown[1]), shown[1].size(), "ms");
  return 0;
}
