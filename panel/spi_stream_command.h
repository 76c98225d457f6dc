// The "Read\Write" command: one full-duplex SPI stream transfer.
#pragma once

#include "device/device_state.h"
#include "device/lyntox_dll.h"
#include "panel/frm_main_view.h"

namespace spidemo {

inline constexpr std::size_t kIoBufferSize = 4096;

void StreamSPIRW_Click(FrmMainView& view, const lyntox::Api& api, const DeviceState& state);

}  // namespace spidemo
