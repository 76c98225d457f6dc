// The simulated library as the exported functions and the control channel
// see it: the adapter and the notification delivery behind one lock.
//
// Lock order: mutex_, then the dispatcher's own lock. Arrivals and removals
// are queued while mutex_ is held, so the routine sees them in the order they
// happened. No lock is held while the routine runs or while a cancellation
// waits for it, so a routine that calls back into the library cannot deadlock.
//
// Besides the library's calls it offers the verbs lyntosim's requests are
// carried out by: plug, unplug, burst, fail the next calls, start and stop
// the trace, attach, detach, dump and load the flash's image, report. A plug change whose events
// would not fit beside those still waiting for the routine is refused whole: nothing changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "device/lyntox.h"
#include "sim/environment/sim_config.h"
#include "sim/model/notify_dispatcher.h"
#include "sim/model/sim_adapter.h"
#include "sim/trace/trace_recorder.h"

namespace lyntosim {

// Event statuses passed to the notification routine.
inline constexpr std::uint32_t kEventArrived = lyntox::kEventArrived;
inline constexpr std::uint32_t kEventRemoved = lyntox::kEventRemoved;

// What the simulated library reports of itself.
struct SimStatus {
  AdapterStatus adapter;
  NotifyDispatcher::Stats notify;
  TraceStatus trace;
};

// Plug changes: plug in, pull out, or a burst of changes in a row, each the
// opposite of the state before (so an even count ends where it began).
enum class PlugChange { kPlug, kUnplug, kBurst };

// How many events count changes of kind change would queue in a library
// whose adapter is in state adapter and whose notification state is notify:
// each arrival and removal is one, and without a routine they are dropped,
// not queued. count matters for kBurst only.
std::uint32_t EventsPlugChangeWouldQueue(PlugChange change, std::uint32_t count,
                                         const AdapterStatus& adapter,
                                         const NotifyDispatcher::Stats& notify);

struct PlugOutcome {
  bool refused = false;       // the events would not fit beside those pending
  std::uint32_t changes = 0;  // arrivals and removals made
  SimStatus status;           // afterwards
};

class SimLibrary {
 public:
  explicit SimLibrary(const SimConfig& config, std::uint32_t eventCapacity = kMaxPendingEvents);

  OpenResult Open(std::uint32_t index);
  void Close(std::uint32_t index);
  // routine empty = cancel. Cancelling returns once no call of the routine
  // is running or can start (see NotifyDispatcher::Cancel).
  bool SetNotify(std::uint32_t index, NotifyDispatcher::Routine routine);
  bool SetStream(std::uint32_t index, std::uint32_t mode);
  // While a trace is on, each successful call that moves bytes is recorded
  // after the transfer; recording never changes the call's result.
  bool Stream(std::uint32_t index, std::uint32_t chipSelect, std::uint32_t length,
              std::uint8_t* buffer);

  // count matters for kBurst only.
  PlugOutcome ChangePlug(PlugChange change, std::uint32_t count = 0);
  // The next count calls of call fail; 0 clears what was pending.
  void FailNext(FaultCall call, std::uint32_t count);
  // Starts a new trace in file, replacing its contents; or ends the trace.
  void StartTrace(const std::filesystem::path& file);
  void StopTrace();
  // See SimAdapter: the flash's image file.
  ImageOutcome AttachFlashImage(const std::filesystem::path& file);
  ImageOutcome DetachFlashImage();
  ImageOutcome DumpFlash(const std::filesystem::path& file) const;
  ImageOutcome LoadFlash(const std::filesystem::path& file);
  SimStatus Status() const;

 private:
  // False when the event could not be queued; then nothing changed.
  bool SetPluggedLocked(bool plugged, std::uint32_t& changes);
  SimStatus StatusLocked() const;

  mutable std::mutex mutex_;
  SimAdapter adapter_;
  NotifyDispatcher dispatcher_;
  TraceRecorder trace_;
  std::vector<std::uint8_t> sent_;  // a traced call's bytes before the transfer
};

}  // namespace lyntosim
