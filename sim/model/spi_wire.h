// The adapter's side of the SPI wire: bit order and chip select for one
// full-duplex transaction.
#pragma once

#include <cstdint>
#include <span>

#include "sim/model/spi_target.h"
#include "sim/trace/bit_order.h"

namespace lyntosim {

// The byte with its bits in the opposite order (bit 0 <-> bit 7).
std::uint8_t ReverseBits(std::uint8_t b);

// Clocks io out on MOSI and replaces each byte with what came in on MISO.
// Targets take bytes most significant bit first, so with kLsbFirst each byte
// reaches the target bit-reversed and its answer comes back reversed. With
// selectChip, chip select 0 is asserted before the first byte and released
// after the last; otherwise the target sees the clocks unselected.
void Transfer(SpiTarget& target, BitOrder order, bool selectChip, std::span<std::uint8_t> io);

}  // namespace lyntosim
