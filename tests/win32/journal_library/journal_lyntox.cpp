// LYNTOX.DLL for the end-to-end tests: writes every call the program makes,
// with the calling thread, to lyntox_calls.log beside this file, and passes it
// on to the simulated library, copied beside this file as lyntox_sim.dll.
// The log lets a test see from outside the program which calls were made, in
// what order, on which thread, and that none came after the shut-down.
//
// Line format (see call_journal.h): "<thread id> <call> <arguments> [-> <result>]".
// Built again with one export left out of the .def file for the tests of a
// library that lacks a function; those builds are never called.
#include <windows.h>

#include <atomic>
#include <string>

#include "device/bind_exports_win32.h"
#include "device/module_folder_win32.h"

namespace {

using NotifyRoutine = lyntox::NotifyRoutineFn;

CRITICAL_SECTION journalLock;
HANDLE journal = INVALID_HANDLE_VALUE;
std::wstring folder;
std::atomic<NotifyRoutine> programRoutine{nullptr};

void Record(const std::string& entry) {
  const std::string line = std::to_string(GetCurrentThreadId()) + " " + entry + "\n";
  EnterCriticalSection(&journalLock);
  DWORD written = 0;
  WriteFile(journal, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  LeaveCriticalSection(&journalLock);
}

std::string Number(ULONG value) { return std::to_string(value); }

// Loaded on the first call, not in DllMain, where loading is not allowed.
const lyntox::Api& Simulated() {
  static const lyntox::Api library = [] {
    lyntox::Api lib;
    HMODULE module = LoadLibraryW((folder + L"\\lyntox_sim.dll").c_str());
    if (module == nullptr) {
      Record("error lyntox_sim.dll not loaded");
      return lib;
    }
    if (const char* missing = lyntox::BindExports(module, lib)) {
      Record(std::string("error lyntox_sim.dll lacks ") + missing);
    }
    return lib;
  }();
  return library;
}

// Stands between the simulated library's thread and the program's routine.
VOID WINAPI RelayEvent(ULONG iEventStatus) {
  Record("event " + Number(iEventStatus));
  if (NotifyRoutine routine = programRoutine.load()) routine(iEventStatus);
}

std::string Truth(BOOL r) { return r ? "1" : "0"; }

}  // namespace

extern "C" {

HANDLE WINAPI LYNTO_OpenDevice(ULONG iIndex) {
  const auto open = Simulated().LYNTO_OpenDevice;
  const HANDLE h = open ? open(iIndex) : INVALID_HANDLE_VALUE;
  Record("open " + Number(iIndex) + " -> " + (h == INVALID_HANDLE_VALUE ? "fail" : "ok"));
  return h;
}

VOID WINAPI LYNTO_CloseDevice(ULONG iIndex) {
  if (const auto close = Simulated().LYNTO_CloseDevice) close(iIndex);
  Record("close " + Number(iIndex));
}

BOOL WINAPI LYNTO_SetDeviceNotify(ULONG iIndex, PCHAR iDeviceID, NotifyRoutine iNotifyRoutine) {
  if (iNotifyRoutine != nullptr) programRoutine.store(iNotifyRoutine);
  const auto notify = Simulated().LYNTO_SetDeviceNotify;
  const BOOL r =
      notify ? notify(iIndex, iDeviceID, iNotifyRoutine != nullptr ? RelayEvent : nullptr) : FALSE;
  const char* id = iDeviceID == nullptr ? "null-id" : *iDeviceID == '\0' ? "empty-id" : "named-id";
  Record("notify " + Number(iIndex) + " " + id + (iNotifyRoutine ? " set" : " cancel") + " -> " +
         Truth(r));
  return r;
}

BOOL WINAPI LYNTO_SetStream(ULONG iIndex, ULONG iMode) {
  const auto setStream = Simulated().LYNTO_SetStream;
  const BOOL r = setStream ? setStream(iIndex, iMode) : FALSE;
  Record("setstream " + Number(iIndex) + " " + Number(iMode) + " -> " + Truth(r));
  return r;
}

BOOL WINAPI LYNTO_StreamSPI4(ULONG iIndex, ULONG iChipSelect, ULONG iLength, PVOID ioBuffer) {
  // Logged before the call: a length that overruns the program's buffer must
  // show even if the call then brings the program down.
  Record("stream " + Number(iIndex) + " " + Number(iChipSelect) + " " + Number(iLength));
  const auto stream = Simulated().LYNTO_StreamSPI4;
  return stream ? stream(iIndex, iChipSelect, iLength, ioBuffer) : FALSE;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    InitializeCriticalSection(&journalLock);
    folder = spidemo::ModuleFolder(instance);
    journal = CreateFileW((folder + L"\\lyntox_calls.log").c_str(), FILE_APPEND_DATA,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Record("load");
  } else if (reason == DLL_PROCESS_DETACH) {
    // reserved is null for FreeLibrary and set when the process is ending.
    Record(reserved == nullptr ? "unload" : "exit");
    CloseHandle(journal);
  }
  return TRUE;
}
