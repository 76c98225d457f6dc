// A device on the simulated SPI bus, seen one byte at a time.
#pragma once

#include <cstdint>
#include <span>

namespace lyntosim {

class SpiTarget {
 public:
  virtual ~SpiTarget() = default;

  // Chip select 0 goes low (asserted) / high (released). A transaction is
  // everything clocked between the two.
  virtual void Select() = 0;
  virtual void Deselect() = 0;

  // One byte clocked on the bus, whether or not the chip is selected: mosi is
  // what the target sees on its data input (most significant bit first), the
  // result is what it drives on MISO. A line nobody drives reads 0xFF.
  virtual std::uint8_t Clock(std::uint8_t mosi) = 0;

  // A run of bytes clocked in a row, most significant bit first: each byte of
  // io goes out and is replaced by the answer, exactly as Clock would. Targets
  // with a faster way to answer a long run (a read) override it.
  virtual void ClockMany(std::span<std::uint8_t> io) {
    for (std::uint8_t& byte : io) byte = Clock(byte);
  }

  // The adapter was plugged in again: the target's supply came back, so its
  // volatile state starts afresh. Non-volatile contents stay.
  virtual void PowerUp() = 0;
};

}  // namespace lyntosim
