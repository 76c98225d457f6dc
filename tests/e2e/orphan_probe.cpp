// Starts spidemo.exe the way the end-to-end tests do, prints its process id
// and then ends abruptly, as a crashing test would: no destructor runs, so
// only the driver's job can end the program it started.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/win32/child_process.h"
#include "tests/win32/scratch_folder.h"

int wmain() {
  const std::wstring folder = spidemo::e2e::ProgramFolder() + L"\\";
  const std::wstring channel = L"orphan." + std::to_wstring(GetCurrentProcessId());
  auto child = spidemo::e2e::ChildProcess::Start(folder + L"spidemo.exe", L"", folder,
                                                 {{L"LYNTOX_SIM_CHANNEL", channel}});
  if (!child) {
    std::printf("not started: %lu\n", GetLastError());
    return 2;
  }
  std::printf("started %lu\n", child->Id());
  std::fflush(stdout);
  Sleep(500);
  TerminateProcess(GetCurrentProcess(), 3);
  return 3;
}
