// How long the simulated flash stays busy after each write operation.
//
// Typical and maximum figures of common 8-Mbit 25-series parts (datasheet
// section "AC electrical characteristics"):
//   operation                    opcode  typical    maximum
//   write status register        01      10 ms      15 ms
//   page program (256 bytes)     02      0.7 ms     3 ms
//   sector erase (4 KiB)         20      45 ms      400 ms
//   block erase (32 KiB)         52      120 ms     1600 ms
//   block erase (64 KiB)         D8      150 ms     2000 ms
//   chip erase                   C7/60   2 s        6 s
// A program of fewer bytes takes the whole page's time: the figures are not
// worth splitting further for a simulator.
#pragma once

#include <chrono>
#include <cstdint>

#include "sim/environment/flash_settings.h"

namespace lyntosim {

enum class FlashOperation : std::uint8_t {
  kWriteStatus,
  kPageProgram,
  kSectorErase,
  kBlockErase32K,
  kBlockErase64K,
  kChipErase,
};

struct FlashOperationTime {
  std::chrono::microseconds typical;
  std::chrono::microseconds maximum;
};

constexpr FlashOperationTime FlashTimeOf(FlashOperation operation) {
  using std::chrono::microseconds;
  switch (operation) {
    case FlashOperation::kWriteStatus:
      return {microseconds(10'000), microseconds(15'000)};
    case FlashOperation::kPageProgram:
      return {microseconds(700), microseconds(3'000)};
    case FlashOperation::kSectorErase:
      return {microseconds(45'000), microseconds(400'000)};
    case FlashOperation::kBlockErase32K:
      return {microseconds(120'000), microseconds(1'600'000)};
    case FlashOperation::kBlockErase64K:
      return {microseconds(150'000), microseconds(2'000'000)};
    case FlashOperation::kChipErase:
      return {microseconds(2'000'000), microseconds(6'000'000)};
  }
  return {};
}

// The busy time of operation under the chosen scale.
inline std::chrono::nanoseconds BusyTime(FlashOperation operation, const FlashTimeScale& scale) {
  const FlashOperationTime t = FlashTimeOf(operation);
  const auto base = scale.basis == FlashTimeBasis::kMaximum ? t.maximum : t.typical;
  return std::chrono::nanoseconds(
      static_cast<std::int64_t>(static_cast<double>(base.count()) * 1000.0 * scale.factor));
}

}  // namespace lyntosim
