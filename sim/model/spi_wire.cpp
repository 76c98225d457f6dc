#include "sim/model/spi_wire.h"

namespace lyntosim {

std::uint8_t ReverseBits(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) {
    r = static_cast<std::uint8_t>((r << 1) | ((b >> i) & 1u));
  }
  return r;
}

void Transfer(SpiTarget& target, BitOrder order, bool selectChip, std::span<std::uint8_t> io) {
  const bool reverse = order == BitOrder::kLsbFirst;
  if (selectChip) target.Select();
  for (std::uint8_t& byte : io) {
    const std::uint8_t onWire = reverse ? ReverseBits(byte) : byte;
    const std::uint8_t answer = target.Clock(onWire);
    byte = reverse ? ReverseBits(answer) : answer;
  }
  if (selectChip) target.Deselect();
}

}  // namespace lyntosim
