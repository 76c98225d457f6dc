// Registration of the plug/unplug notification and the handler that runs on
// the user-interface thread for each relayed event.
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
    view_.ShowMessage(kMsgNotifyFailed, kStyleExclamationOk, kMessageTitle);
  }
}

void AdapterSession::CancelNotify() {
  library_.api.LYNTO_SetDeviceNotify(state_.index, emptyDeviceId, nullptr);
}

void AdapterSession::OnPlugEvent(std::uint32_t status) {
  if (shutDown_ || !library_.Loaded()) return;
  if (handling_) {
    pending_.push_back(status);
    return;
  }
  handling_ = true;
  HandleEvent(status);
  while (!pending_.empty() && !shutDown_) {
    const std::uint32_t next = pending_.front();
    pending_.pop_front();
    HandleEvent(next);
  }
  handling_ = false;
}

void AdapterSession::HandleEvent(std::uint32_t status) {
  if (status == lyntox::kEventArrived) {
    if (lyntox::OpenFailed(library_.api.LYNTO_OpenDevice(state_.index))) {
      view_.ShowMessage(kMsgOpenFailed, kStyleOkCancel, kMessageTitle);
      state_.isOpen = false;
    } else {
      state_.isOpen = true;
    }
  } else if (status == lyntox::kEventRemoved) {
    library_.api.LYNTO_CloseDevice(state_.index);
    state_.isOpen = false;
  }
  if (!shutDown_) ShowAdapterState(view_, state_.isOpen);
}

}  // namespace spidemo
