// Ctrl+C, Ctrl+Break and the console window closing (and log-off and
// shut-down): the console control handler signals the stop event, gives
// main a moment to finish the transfer under way and close the adapter, and
// closes it itself if main has not.
#pragma once

#include <windows.h>

#include <atomic>

namespace spixfer {

class LibraryAdapter;

class ConsoleStop {
 public:
  // Installs the handler; one per process.
  ConsoleStop();
  ~ConsoleStop();
  ConsoleStop(const ConsoleStop&) = delete;
  ConsoleStop& operator=(const ConsoleStop&) = delete;

  // Signalled on a stop, for waits.
  HANDLE Event() const;
  // Set on a stop, for the checks between transfers: cheaper than asking
  // the event, which under wine is a round trip to its server.
  static const std::atomic<bool>& Flag();
  bool Requested() const { return Flag().load(); }
  // The adapter the handler closes if main does not in time; null: none.
  void Guard(LibraryAdapter* adapter);
  // Main has closed the adapter and is on its way out.
  void MainDone();
};

}  // namespace spixfer
