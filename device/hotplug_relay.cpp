// Registration of the plug/unplug notification and the handler that runs on
// the user-interface thread for each relayed event.
#include "device/device.h"
#include "panel/enablebtn.h"

namespace spidemo {

namespace {
// The library takes a writable 8-bit string; the identifier is always empty.
char emptyDeviceId[] = "";
}  // namespace

void Device::RegisterNotify() {
  if (!lyntox::Succeeded(
          library_.api.LYNTO_SetDeviceNotify(state_.iDevIndex, emptyDeviceId, routine_))) {
    view_.ShowMessage(kNotifyFailedMessage, kStyleExclamationOk, kMessageTitle);
  }
}

void Device::CancelNotify() {
  library_.api.LYNTO_SetDeviceNotify(state_.iDevIndex, emptyDeviceId, nullptr);
}

void Device::OnRelayKeyUp(std::uint32_t keyCode) {
  if (shutDown_ || !library_.Loaded()) return;
  if (handling_) {
    pending_.push_back(keyCode);
    return;
  }
  handling_ = true;
  HandleEvent(keyCode);
  while (!pending_.empty() && !shutDown_) {
    const std::uint32_t next = pending_.front();
    pending_.pop_front();
    HandleEvent(next);
  }
  handling_ = false;
}

void Device::HandleEvent(std::uint32_t status) {
  if (status == kStatusArrived) {
    if (lyntox::OpenFailed(library_.api.LYNTO_OpenDevice(state_.iDevIndex))) {
      view_.ShowMessage(kOpenFailedMessage, kStyleOkCancel, kMessageTitle);
      state_.bDevOpen = false;
    } else {
      state_.bDevOpen = true;
    }
  } else if (status == kStatusRemoved) {
    library_.api.LYNTO_CloseDevice(state_.iDevIndex);
    state_.bDevOpen = false;
  }
  if (!shutDown_) enablebtn(view_, state_.bDevOpen);
}

}  // namespace spidemo
