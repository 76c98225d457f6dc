// Ctrl+C, Ctrl+Break and the console window closing (and log-off and
// shut-down): the console control handler signals the stop event, gives
// main a moment to finish the transfer under way and close the adapter, and
// closes it itself if main has not.
#pragma once

#include <windows.h>

namespace spixfer {

class LibraryAdapter;

class ConsoleStop {
 public:
  // Installs the handler; one per process.
  ConsoleStop();
  ~ConsoleStop();
  ConsoleStop(const ConsoleStop&) = delete;
  ConsoleStop& operator=(const ConsoleStop&) = delete;

  HANDLE Event() const;
  bool Requested() const { return WaitForSingleObject(Event(), 0) == WAIT_OBJECT_0; }
  // The adapter the handler closes if main does not in time; null: none.
  void Guard(LibraryAdapter* adapter);
  // Main has closed the adapter and is on its way out.
  void MainDone();
};

}  // namespace spixfer
