/*
 * Enables Read\Write only while the adapter is open and sets the matching caption.
 */
#include "app/show_adapter_state.h"

#include "app/texts.h"

namespace spidemo {

void ShowAdapterState(MainView& view, bool isOpen) {
  view.SetReadWriteEnabled(isOpen);
  view.SetCaption(isOpen ? kCaptionPlugged : kCaptionUnplugged);
}

}  // namespace spidemo
