#include "sim/model/sim_library.h"

#include <filesystem>
#include <span>
#include <utility>

namespace lyntosim {

std::uint32_t EventsPlugChangeWouldQueue(PlugChange change, std::uint32_t count,
                                         const AdapterStatus& adapter,
                                         const NotifyDispatcher::Stats& notify) {
  if (!notify.registered) return 0;
  switch (change) {
    case PlugChange::kPlug:
      return adapter.plugged ? 0 : 1;
    case PlugChange::kUnplug:
      return adapter.plugged ? 1 : 0;
    case PlugChange::kBurst:
      return count;
  }
  return 0;
}

SimLibrary::SimLibrary(const SimConfig& config, std::uint32_t eventCapacity)
    : adapter_(config.target, config.plugged, config.flash),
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

PlugOutcome SimLibrary::ChangePlug(PlugChange change, std::uint32_t count) {
  std::lock_guard lock(mutex_);
  PlugOutcome outcome;
  const std::uint32_t events =
      EventsPlugChangeWouldQueue(change, count, adapter_.Status(), dispatcher_.GetStats());
  if (events > dispatcher_.Room()) {
    outcome.refused = true;
    outcome.status = StatusLocked();
    return outcome;
  }
  bool queued = true;
  switch (change) {
    case PlugChange::kPlug:
      queued = SetPluggedLocked(true, outcome.changes);
      break;
    case PlugChange::kUnplug:
      queued = SetPluggedLocked(false, outcome.changes);
      break;
    case PlugChange::kBurst:
      for (std::uint32_t i = 0; i < count && queued; ++i) {
        queued = SetPluggedLocked(!adapter_.Plugged(), outcome.changes);
      }
      break;
  }
  // Only a routine registered while this ran can fill the queue past the
  // check above; the change then stops where the queue is full.
  outcome.refused = !queued;
  outcome.status = StatusLocked();
  return outcome;
}

void SimLibrary::FailNext(FaultCall call, std::uint32_t count) {
  std::lock_guard lock(mutex_);
  adapter_.FailNext(call, count);
}

void SimLibrary::StartTrace(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  trace_.Start(file);
}

void SimLibrary::StopTrace() {
  std::lock_guard lock(mutex_);
  trace_.Stop();
}

ImageOutcome SimLibrary::AttachFlashImage(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  return adapter_.AttachFlashImage(file);
}

ImageOutcome SimLibrary::DetachFlashImage() {
  std::lock_guard lock(mutex_);
  return adapter_.DetachFlashImage();
}

ImageOutcome SimLibrary::DumpFlash(const std::filesystem::path& file) const {
  std::lock_guard lock(mutex_);
  return adapter_.DumpFlash(file);
}

ImageOutcome SimLibrary::LoadFlash(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  return adapter_.LoadFlash(file);
}

SimStatus SimLibrary::Status() const {
  std::lock_guard lock(mutex_);
  return StatusLocked();
}

SimStatus SimLibrary::StatusLocked() const {
  SimStatus report;
  report.adapter = adapter_.Status();
  report.notify = dispatcher_.GetStats();
  report.trace = trace_.Status();
  return report;
}

}  // namespace lyntosim
