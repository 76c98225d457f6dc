// DO wired straight to DI: MISO carries whatever MOSI sends, selected or not.
#pragma once

#include "sim/model/spi_target.h"

namespace lyntosim {

class SpiLoopback final : public SpiTarget {
 public:
  void Select() override {}
  void Deselect() override {}
  std::uint8_t Clock(std::uint8_t mosi) override { return mosi; }
  void PowerUp() override {}
};

}  // namespace lyntosim
