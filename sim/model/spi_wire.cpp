/*
 * Runs one full-duplex transfer from the adapter's side. It bit-reverses each byte for LSB-first
 * order and can bracket the bytes with chip select.
 */
#include "sim/model/spi_wire.h"

namespace lyntosim {

std::uint8_t ReverseBits(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) {
    // Bit i of b lands at bit 7 - i of r.
    r = static_cast<std::uint8_t>((r << 1) | ((b >> i) & 1u));
  }
  return r;
}

void Transfer(SpiTarget& target, BitOrder order, bool selectChip, std::span<std::uint8_t> io) {
  const bool reverse = order == BitOrder::kLsbFirst;
  if (selectChip) target.Select();
  if (reverse) {
    for (std::uint8_t& byte : io) byte = ReverseBits(target.Clock(ReverseBits(byte)));
  } else {
    target.ClockMany(io);
  }
  if (selectChip) target.Deselect();
}

}  // namespace lyntosim
