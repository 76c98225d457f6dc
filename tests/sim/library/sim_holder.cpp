// sim_holder.exe: another program holding LYNTOX.DLL, for the tests with
// several holders on one channel. It loads the library from its own folder,
// registers a notification routine (each call sleeps --slow-ms N ms, like a
// program slow to take its events) and runs until its standard input ends.
// Then it cancels the routine and prints what the routine saw:
//   events <count> <the first 16 statuses...>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "device/lyntox.h"
#include "device/module_folder_win32.h"

namespace {

std::atomic<DWORD> slowMs{0};
std::mutex seenMutex;
std::vector<lyntox::ULONG> firstSeen;
std::atomic<std::size_t> seenCount{0};

void LYNTO_STDCALL Routine(lyntox::ULONG status) {
  if (const DWORD ms = slowMs.load()) Sleep(ms);
  {
    std::lock_guard lock(seenMutex);
    if (firstSeen.size() < 16) firstSeen.push_back(status);
  }
  ++seenCount;
}

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::wcscmp(argv[i], L"--slow-ms") == 0) slowMs = std::wcstoul(argv[i + 1], nullptr, 10);
  }
  HMODULE module = LoadLibraryW((spidemo::ModuleFolder() + L"\\LYNTOX.DLL").c_str());
  const auto setNotify =
      module ? Resolve<decltype(&::LYNTO_SetDeviceNotify)>(module, "LYNTO_SetDeviceNotify")
             : nullptr;
  char noDeviceId[] = "";
  if (!setNotify || !lyntox::Succeeded(setNotify(0, noDeviceId, &Routine))) {
    std::fputs("sim_holder: cannot load LYNTOX.DLL or register the routine\n", stderr);
    return 1;
  }
  char buffer[256];
  DWORD got = 0;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  setNotify(0, noDeviceId, nullptr);
  std::printf("events %lu", static_cast<unsigned long>(seenCount.load()));
  for (lyntox::ULONG status : firstSeen) std::printf(" %lu", status);
  std::printf("\n");
  return 0;
}
