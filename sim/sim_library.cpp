#include "sim/sim_library.h"

#include <filesystem>
#include <span>
#include <utility>

namespace lyntosim {

SimLibrary::SimLibrary(const SimConfig& config, std::uint32_t eventCapacity)
    : adapter_(config.target, config.plugged),
      dispatcher_(eventCapacity),
      trace_(config.trace.sckHz) {
  if (config.trace.file) trace_.Start(std::filesystem::path(*config.trace.file));
}

OpenResult SimLibrary::Open(std::uint32_t index) {
  std::lock_guard lock(mutex_);
  return adapter_.Open(index);
}

void SimLibrary::Close(std::uint32_t index) {
  std::lock_guard lock(mutex_);
  adapter_.Close(index);
}

bool SimLibrary::SetNotify(std::uint32_t index, NotifyDispatcher::Routine routine) {
  if (!routine) {
    if (index != 0) return false;
    dispatcher_.Cancel();  // without mutex_: the routine may be waiting for it
    return true;
  }
  {
    std::lock_guard lock(mutex_);
    if (!adapter_.AcceptNotifyRegistration(index)) return false;
  }
  // This runs on the program's thread behind a C function: a thread that
  // cannot be started is a failed call, not an exception.
  try {
    dispatcher_.Register(std::move(routine));
  } catch (...) {
    return false;
  }
  return true;
}

bool SimLibrary::SetStream(std::uint32_t index, std::uint32_t mode) {
  std::lock_guard lock(mutex_);
  return adapter_.SetStream(index, mode);
}

bool SimLibrary::Stream(std::uint32_t index, std::uint32_t chipSelect, std::uint32_t length,
                        std::uint8_t* buffer) {
  std::lock_guard lock(mutex_);
  if (!trace_.Active() || length == 0 || buffer == nullptr) {
    return adapter_.Stream(index, chipSelect, length, buffer);
  }
  // This runs on the program's thread behind a C function: a copy that
  // cannot be made ends the trace, never the call.
  try {
    sent_.assign(buffer, buffer + length);
  } catch (...) {
    trace_.Abandon();
    return adapter_.Stream(index, chipSelect, length, buffer);
  }
  const BitOrder order = adapter_.Status().bitOrder;
  if (!adapter_.Stream(index, chipSelect, length, buffer)) return false;
  trace_.Record((chipSelect & kChipSelect0) != 0, order, sent_,
                std::span<const std::uint8_t>(buffer, length));
  return true;
}

bool SimLibrary::SetPluggedLocked(bool plugged, std::uint32_t& changes) {
  if (adapter_.Plugged() == plugged) return true;
  // The event first: when it cannot be queued the state stays as it is, so
  // the routine never misses a change.
  if (!dispatcher_.Post(plugged ? kEventArrived : kEventRemoved)) return false;
  adapter_.SetPlugged(plugged);
  ++changes;
  return true;
}

ControlReply SimLibrary::Handle(const ControlRequest& request) {
  std::lock_guard lock(mutex_);
  ControlReply reply;
  const std::uint32_t events =
      EventsRequestWouldQueue(request, adapter_.Status(), dispatcher_.GetStats());
  if (events > dispatcher_.Room()) {
    reply.result = ReplyResult::kQueueFull;
    reply.status = StatusLocked();
    return reply;
  }
  bool queued = true;
  switch (request.command) {
    case Command::kStatus:
      break;
    case Command::kPlug:
      queued = SetPluggedLocked(true, reply.changes);
      break;
    case Command::kUnplug:
      queued = SetPluggedLocked(false, reply.changes);
      break;
    case Command::kFail:
      adapter_.FailNext(request.call, request.count);
      break;
    case Command::kTrace:
      if (request.tracePath.empty()) {
        trace_.Stop();
      } else {
        trace_.Start(std::filesystem::path(request.tracePath));
      }
      break;
    case Command::kBurst:
      for (std::uint32_t i = 0; i < request.count && queued; ++i) {
        queued = SetPluggedLocked(!adapter_.Plugged(), reply.changes);
      }
      break;
  }
  // Only a routine registered while this request ran can fill the queue
  // past the check above; the request then stops where the queue is full.
  if (!queued) reply.result = ReplyResult::kQueueFull;
  reply.status = StatusLocked();
  return reply;
}

StatusReport SimLibrary::Status() const {
  std::lock_guard lock(mutex_);
  return StatusLocked();
}

StatusReport SimLibrary::StatusLocked() const {
  StatusReport report;
  report.adapter = adapter_.Status();
  report.notify = dispatcher_.GetStats();
  report.trace = trace_.Status();
  return report;
}

}  // namespace lyntosim
