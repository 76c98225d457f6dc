/*
 * Maps one flag to the Read\Write button's enabled state and one of two captions.
 */
#include "panel/enablebtn.h"

namespace spidemo {

void enablebtn(FrmMainView& view, bool bEnable) {
  view.SetReadWriteEnabled(bEnable);
  view.SetCaption(bEnable ? kCaptionPlugged : kCaptionUnplugged);
}

}  // namespace spidemo
