// The simulated library as the exported functions and the control channel
// see it: the adapter and the notification delivery behind one lock.
//
// Lock order: mutex_, then the dispatcher's own lock. Arrivals and removals
// are queued while mutex_ is held, so the routine sees them in the order they
// happened. No lock is held while the routine runs or while a cancellation
// waits for it, so a routine that calls back into the library cannot deadlock.
//
// A control request whose events would not fit beside those still waiting
// for the routine is refused whole (kQueueFull): nothing changes.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "device/lyntox.h"
#include "sim/control_protocol.h"
#include "sim/notify_dispatcher.h"
#include "sim/sim_adapter.h"
#include "sim/sim_config.h"
#include "sim/trace_recorder.h"

namespace lyntosim {

// Event statuses passed to the notification routine.
inline constexpr std::uint32_t kEventArrived = lyntox::kEventArrived;
inline constexpr std::uint32_t kEventRemoved = lyntox::kEventRemoved;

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

  // A control request from lyntosim. A burst of N makes N changes in a row,
  // each the opposite of the state before, so an even N ends where it began.
  ControlReply Handle(const ControlRequest& request);
  StatusReport Status() const;

 private:
  // False when the event could not be queued; then nothing changed.
  bool SetPluggedLocked(bool plugged, std::uint32_t& changes);
  StatusReport StatusLocked() const;

  mutable std::mutex mutex_;
  SimAdapter adapter_;
  NotifyDispatcher dispatcher_;
  TraceRecorder trace_;
  std::vector<std::uint8_t> sent_;  // a traced call's bytes before the transfer
};

}  // namespace lyntosim
