// AdapterSession's plug/unplug side: registering the notification and the
// handler that runs on the user-interface thread for each relayed event.
#include "app/adapter_session.h"
#include "app/show_adapter_state.h"
#include "app/texts.h"

namespace spidemo {

namespace {
// The library takes a writable 8-bit string; the identifier is always empty.
char emptyDeviceId[] = "";
}  // namespace

void AdapterSession::RegisterNotify() {
  if (!lyntox::Succeeded(
          library_.api.LYNTO_SetDeviceNotify(state_.index, emptyDeviceId, routine_))) {
    view_.ShowMessage(kMsgNotifyFailed, MessageKind::kWarning, kMessageTitle);
  }
}

void AdapterSession::CancelNotify() {
  library_.api.LYNTO_SetDeviceNotify(state_.index, emptyDeviceId, nullptr);
}

void AdapterSession::OnPlugEvent(std::uint32_t status) {
  if (shutDown_ || !library_.Loaded()) return;
  // Behind events that are still waiting, never before them.
  if (handling_ || !pending_.empty()) {
    pending_.push_back(status);
    ScheduleTurn();
    return;
  }
  HandleEvent(status);
}

void AdapterSession::OnEventTurn() {
  turnScheduled_ = false;
  // Inside a handler's message box the turn waits; the handler asks again.
  if (shutDown_ || handling_ || pending_.empty()) return;
  const std::uint32_t next = pending_.front();
  pending_.pop_front();
  HandleEvent(next);
}

// One event, with the rest asked for on later turns.
void AdapterSession::HandleEvent(std::uint32_t status) {
  handling_ = true;
  ApplyEvent(status);
  handling_ = false;
  if (!pending_.empty()) ScheduleTurn();
}

void AdapterSession::ScheduleTurn() {
  if (turnScheduled_ || shutDown_) return;
  turnScheduled_ = true;
  view_.ScheduleEventTurn();
}

// Opens or closes the adapter as the event says, then shows the state.
void AdapterSession::ApplyEvent(std::uint32_t status) {
  if (status == lyntox::kEventArrived) {
    if (lyntox::OpenFailed(library_.api.LYNTO_OpenDevice(state_.index))) {
      if (log_ != nullptr) log_->AddEvent(LogEventKind::kOpenFailed);
      view_.ShowMessage(kMsgOpenFailed, MessageKind::kOkCancel, kMessageTitle);
      state_.isOpen = false;
    } else {
      state_.isOpen = true;
      if (log_ != nullptr) log_->AddEvent(LogEventKind::kPlugged);
    }
  } else if (status == lyntox::kEventRemoved) {
    library_.api.LYNTO_CloseDevice(state_.index);
    if (log_ != nullptr) log_->AddEvent(LogEventKind::kUnplugged);
    state_.isOpen = false;
  }
  if (!shutDown_) ShowAdapterState(view_, state_.isOpen);
}

}  // namespace spidemo
