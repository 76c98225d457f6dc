#include "console/watch_win32.h"

#include <atomic>
#include <cstdio>

#include "app/xfer/exit_status.h"
#include "console/adapter_port_win32.h"

namespace spixfer {
namespace {

// The routine the library calls from a thread of its own; it has no
// argument to carry context, so the streams are published here while the
// routine is registered.
std::atomic<ConsoleStreams*> eventStreams{nullptr};

// The library takes a writable 8-bit string; the identifier is always empty.
char emptyDeviceId[] = "";

void __stdcall OnPlugEvent(lyntox::ULONG status) {
  ConsoleStreams* streams = eventStreams.load();
  if (streams == nullptr) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  char line[80];
  std::snprintf(line, sizeof line, "%04u-%02u-%02u %02u:%02u:%02u.%03u %s\r\n", now.wYear,
                now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                status == lyntox::kEventArrived   ? "plugged in"
                : status == lyntox::kEventRemoved ? "pulled out"
                                                  : "unknown event");
  streams->Out(line);
}

}  // namespace

int Watch(const lyntox::Api& api, const Options& options, ConsoleStop& stop,
          ConsoleStreams& streams) {
  LibraryAdapter adapter(api, options.device, stop.Event(), ConsoleStop::Flag());
  stop.Guard(&adapter);
  // Open as the window does at start-up, when the adapter is there; the
  // events are what is watched, so a closed adapter is no failure.
  const bool opened = adapter.Open();
  eventStreams.store(&streams);
  const auto index = static_cast<lyntox::ULONG>(options.device);
  int status = kExitDone;
  if (!lyntox::Succeeded(api.LYNTO_SetDeviceNotify(index, emptyDeviceId, &OnPlugEvent))) {
    streams.Diagnostic("LYNTO_SetDeviceNotify refused the notification routine");
    status = kExitAdapter;
  } else {
    streams.Diagnostic("watching adapter " + std::to_string(options.device) +
                       (opened ? " (open)" : " (not open)") + "; Ctrl+C ends");
    const DWORD timeout = options.watchSeconds ? *options.watchSeconds * 1000 : INFINITE;
    WaitForSingleObject(stop.Event(), timeout);
    // Returns only when no further call of the routine can come.
    api.LYNTO_SetDeviceNotify(index, emptyDeviceId, nullptr);
  }
  eventStreams.store(nullptr);
  adapter.Close();
  stop.MainDone();
  return status;
}

}  // namespace spixfer
