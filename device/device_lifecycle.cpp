// Start-up and shut-down of the adapter.
#include "device/device.h"
#include "panel/enablebtn.h"

namespace spidemo {

Device::Device(FrmMainView& view, const LibraryBinding& library, lyntox::NotifyRoutineFn routine)
    : view_(view), library_(library), routine_(routine) {}

void Device::Startup() {
  state_.iDevIndex = 0;
  for (int tab = 0; tab < kSpiTab; ++tab) view_.SetTabVisible(tab, false);
  if (library_.Loaded()) {
    OpenAtStartup();
    RegisterNotify();
  } else {
    // Without the library the window still works, in the Closed state.
    state_.bDevOpen = false;
    view_.ShowMessage(LibraryFailureMessage(library_), kStyleExclamationOk, kMessageTitle);
  }
  enablebtn(view_, state_.bDevOpen);
}

void Device::OpenAtStartup() {
  // A failed open is silent: the caption and the button show it.
  state_.bDevOpen = !lyntox::OpenFailed(library_.api.LYNTO_OpenDevice(state_.iDevIndex));
}

void Device::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  pending_.clear();
  if (!library_.Loaded()) return;
  CancelNotify();
  if (state_.bDevOpen) library_.api.LYNTO_CloseDevice(state_.iDevIndex);
}

}  // namespace spidemo
