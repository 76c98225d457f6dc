// The "Read\Write" command: one full-duplex SPI stream transfer.
#pragma once

#include <cstddef>

#include "app/adapter_state.h"
#include "app/main_view.h"
#include "app/transfer_record.h"
#include "device/lyntox.h"

namespace spidemo {

// Size of the transfer buffer: the most bytes one command moves.
inline constexpr std::size_t kIoBufferSize = 4096;

// api is a fully bound table (the caller has no command without one). With a
// record, what the press did is written there for the transfer log.
void RunStreamTransfer(MainView& view, const lyntox::Api& api, const AdapterState& state,
                       TransferRecord* record = nullptr);

}  // namespace spidemo
