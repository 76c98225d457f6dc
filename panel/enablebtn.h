// Reflects the adapter state in the window: the "Read\Write" button and the caption.
#pragma once

#include <string_view>

#include "panel/frm_main_view.h"

namespace spidemo {

inline constexpr std::u16string_view kCaptionPlugged = u"KARMOND **设备已插上";
inline constexpr std::u16string_view kCaptionUnplugged = u"KARMOND **设备已拔出";

void enablebtn(FrmMainView& view, bool bEnable);

}  // namespace spidemo
