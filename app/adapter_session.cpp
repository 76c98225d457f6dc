// Start-up, shut-down and the Read\Write command.
#include "app/adapter_session.h"

#include "app/library_failure_message.h"
#include "app/show_adapter_state.h"
#include "app/stream_transfer.h"
#include "app/texts.h"

namespace spidemo {

AdapterSession::AdapterSession(MainView& view, const LibraryBinding& library,
                               lyntox::NotifyRoutineFn routine, TransferLog* log)
    : view_(view), library_(library), routine_(routine), log_(log) {}

void AdapterSession::Startup() {
  state_.index = 0;
  HideUnusedTabs();
  if (library_.Loaded()) {
    OpenAtStartup();
    RegisterNotify();
  } else {
    // Without the library the window still works, with the adapter closed.
    state_.isOpen = false;
    view_.ShowMessage(LibraryFailureMessage(library_), MessageKind::kWarning, kMessageTitle);
  }
  ShowAdapterState(view_, state_.isOpen);
}

// Only the SPI tab has content.
void AdapterSession::HideUnusedTabs() {
  for (int tab = 0; tab < kSpiTab; ++tab) view_.SetTabVisible(tab, false);
}

void AdapterSession::OpenAtStartup() {
  // A failed open is silent: the caption and the button show it.
  state_.isOpen = !lyntox::OpenFailed(library_.api.LYNTO_OpenDevice(state_.index));
}

void AdapterSession::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  pending_.clear();
  if (!library_.Loaded()) return;
  CancelNotify();
  if (state_.isOpen) library_.api.LYNTO_CloseDevice(state_.index);
}

void AdapterSession::RunReadWrite() {
  if (shutDown_ || !library_.Loaded()) return;
  if (log_ == nullptr) {
    RunStreamTransfer(view_, library_.api, state_);
    return;
  }
  TransferRecord record = log_->SpareRecord();
  RunStreamTransfer(view_, library_.api, state_, &record);
  log_->AddTransfer(std::move(record));
}

}  // namespace spidemo
