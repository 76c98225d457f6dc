// LYNTOX.DLL, simulated: the five functions the program calls, defined
// against their one declaration in device/lyntox.h (so the compiler rejects
// any signature that differs from the program's) and exported without
// decoration through lyntox.def.
//
// Nothing happens at load time. The first call of any function reads the
// settings, creates the simulated adapter and starts the control thread that
// lyntosim.exe talks to. From then on the DLL pins itself in memory: its own
// threads keep running until the process ends, so a FreeLibrary, even one
// without cancelling the notification first, cannot pull the code from under
// them. The identifier passed to LYNTO_SetDeviceNotify is ignored and never read.
#include <windows.h>

#include <string>

#include "device/lyntox.h"
#include "sim/channel/control_channel.h"
#include "sim/channel/control_server.h"
#include "sim/environment/environment.h"
#include "sim/model/sim_library.h"
#include "unicode/utf16_text.h"

namespace {

using lyntosim::OpenResult;
using lyntosim::SimLibrary;

// Any value but INVALID_HANDLE_VALUE means success; callers do not keep it.
const HANDLE kAdapterHandle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x4C59));

// An address inside this module, to find the module by.
const int kModuleAnchor = 0;

void DebugOutput(const std::string& ascii) {
  std::wstring text(ascii.begin(), ascii.end());
  text += L"\n";
  OutputDebugStringW(text.c_str());
}

// Why the flash did not start because of its image file; empty when it did.
std::string ImageRefusal(const lyntosim::ImageStatus& image) {
  const std::string path = unicode::Utf16ToUtf8(image.path);
  const std::string start = std::string("LYNTOX.DLL (simulated adapter): ") +
                            lyntosim::kFlashImageVariable + "=\"" + path + "\" ";
  switch (image.state) {
    case lyntosim::ImageState::kWrongSize:
      return start + "is " + std::to_string(image.sizeFound) + " bytes, not " +
             std::to_string(lyntosim::kFlashArraySize) +
             ", so it is not an image of the simulated flash; it was left as it is. The adapter "
             "will not open.";
    case lyntosim::ImageState::kCannotOpen:
      return start + "cannot be read or created. The adapter will not open.";
    case lyntosim::ImageState::kReadOnly:
      return start + "is read-only: its contents are loaded, changes are kept in memory only.";
    default:
      return {};
  }
}

struct Instance {
  SimLibrary* library = nullptr;
  std::string targetError;
};

Instance CreateInstance() {
  const lyntosim::SimConfig config = lyntosim::ConfigFromEnvironment();
  for (const std::string& refusal : lyntosim::Refusals(config)) DebugOutput(refusal);

  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&kModuleAnchor), &self);

  // Never deleted: the control and notification threads use it until the
  // process ends, and tearing it down during process exit gains nothing.
  Instance instance{new SimLibrary(config), config.targetError};
  if (const std::string reason = ImageRefusal(instance.library->Status().adapter.image);
      !reason.empty()) {
    DebugOutput(reason);
  }
  if (const auto names = lyntosim::ChannelNamesFromEnvironment()) {
    lyntosim::StartControlServer(*instance.library, *names);
  } else {
    DebugOutput(std::string("LYNTOX.DLL (simulated adapter): ") + lyntosim::kChannelVariable +
                " must be 1 to 64 letters, digits, '.', '-' or '_'; lyntosim cannot reach "
                "this process.");
  }
  return instance;
}

const Instance& GetInstance() {
  static const Instance instance = CreateInstance();
  return instance;
}

SimLibrary& Library() { return *GetInstance().library; }

}  // namespace

extern "C" {

HANDLE WINAPI LYNTO_OpenDevice(ULONG iIndex) {
  const OpenResult result = Library().Open(iIndex);
  if (result == OpenResult::kNoTarget) DebugOutput(GetInstance().targetError);
  if (result == OpenResult::kTargetRefused) {
    const lyntosim::ImageStatus image = Library().Status().adapter.image;
    DebugOutput(image.state == lyntosim::ImageState::kWrongSize ||
                        image.state == lyntosim::ImageState::kCannotOpen
                    ? ImageRefusal(image)
                    : std::string("LYNTOX.DLL (simulated adapter): ") +
                          lyntosim::kFlashTimeVariable +
                          " was refused, so the flash did not start. The adapter will not open.");
  }
  return result == OpenResult::kOpened ? kAdapterHandle : INVALID_HANDLE_VALUE;
}

VOID WINAPI LYNTO_CloseDevice(ULONG iIndex) { Library().Close(iIndex); }

BOOL WINAPI LYNTO_SetDeviceNotify(ULONG iIndex, PCHAR /*iDeviceID*/,
                                  lyntox::NotifyRoutineFn iNotifyRoutine) {
  lyntosim::NotifyDispatcher::Routine routine;
  if (iNotifyRoutine) {
    routine = [iNotifyRoutine](std::uint32_t status) { iNotifyRoutine(status); };
  }
  return Library().SetNotify(iIndex, std::move(routine)) ? TRUE : FALSE;
}

BOOL WINAPI LYNTO_SetStream(ULONG iIndex, ULONG iMode) {
  return Library().SetStream(iIndex, iMode) ? TRUE : FALSE;
}

BOOL WINAPI LYNTO_StreamSPI4(ULONG iIndex, ULONG iChipSelect, ULONG iLength, PVOID ioBuffer) {
  return Library().Stream(iIndex, iChipSelect, iLength, static_cast<std::uint8_t*>(ioBuffer))
             ? TRUE
             : FALSE;
}

}  // extern "C"
