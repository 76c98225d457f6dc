// The block-protect bits of the simulated flash's status register and the
// part of the array each combination protects, as in the protection table of
// common 8-Mbit (16 blocks of 64 KiB) 25-series parts with CMP = 0:
//
//   SEC TB BP2 BP1 BP0   protected                 range
//    x   x  0   0   0    none
//    0   0  0   0   1    upper 1/16  (64 KiB)      F0000-FFFFF
//    0   0  0   1   0    upper 1/8   (128 KiB)     E0000-FFFFF
//    0   0  0   1   1    upper 1/4   (256 KiB)     C0000-FFFFF
//    0   0  1   0   0    upper 1/2   (512 KiB)     80000-FFFFF
//    0   1  0   0   1    lower 1/16  (64 KiB)      00000-0FFFF
//    0   1  0   1   0    lower 1/8   (128 KiB)     00000-1FFFF
//    0   1  0   1   1    lower 1/4   (256 KiB)     00000-3FFFF
//    0   1  1   0   0    lower 1/2   (512 KiB)     00000-7FFFF
//    0   x  1   0   1    all                       00000-FFFFF
//    1   0  0   0   1    upper 4 KiB               FF000-FFFFF
//    1   0  0   1   0    upper 8 KiB               FE000-FFFFF
//    1   0  0   1   1    upper 16 KiB              FC000-FFFFF
//    1   0  1   0   x    upper 32 KiB              F8000-FFFFF
//    1   1  0   0   1    lower 4 KiB               00000-00FFF
//    1   1  0   1   0    lower 8 KiB               00000-01FFF
//    1   1  0   1   1    lower 16 KiB              00000-03FFF
//    1   1  1   0   x    lower 32 KiB              00000-07FFF
//    x   x  1   1   x    all                       00000-FFFFF
//
// Status register 1: bit 7 SRP0, 6 SEC, 5 TB, 4 BP2, 3 BP1, 2 BP0, 1 WEL, 0 WIP.
#pragma once

#include <array>
#include <cstdint>

namespace lyntosim {

inline constexpr std::uint32_t kFlashArraySize = 1u << 20;

inline constexpr std::uint8_t kStatusBp0 = 0x04;
inline constexpr std::uint8_t kStatusTb = 0x20;
inline constexpr std::uint8_t kStatusSec = 0x40;
inline constexpr std::uint8_t kStatusSrp0 = 0x80;

// [start, start + size); size 0 protects nothing.
struct AddressRange {
  std::uint32_t start = 0;
  std::uint32_t size = 0;

  bool Overlaps(std::uint32_t begin, std::uint32_t length) const {
    return size != 0 && begin < start + size && start < begin + length;
  }
  friend bool operator==(const AddressRange&, const AddressRange&) = default;
};

// Protected size by BP2..BP0, in 64 KiB units (SEC = 0) and 4 KiB sectors (SEC = 1).
inline constexpr std::array<std::uint32_t, 8> kProtectedBlocks = {
    0,         64 << 10,        128 << 10,       256 << 10,
    512 << 10, kFlashArraySize, kFlashArraySize, kFlashArraySize};
inline constexpr std::array<std::uint32_t, 8> kProtectedSectors = {
    0, 4 << 10, 8 << 10, 16 << 10, 32 << 10, 32 << 10, kFlashArraySize, kFlashArraySize};

constexpr AddressRange ProtectedRange(std::uint8_t statusRegister) {
  const std::uint32_t bp = (statusRegister >> 2) & 7u;
  const bool sectors = (statusRegister & kStatusSec) != 0 && bp < 6;
  const std::uint32_t size = (sectors ? kProtectedSectors : kProtectedBlocks)[bp];
  const bool bottom = (statusRegister & kStatusTb) != 0;
  return AddressRange{bottom ? 0u : kFlashArraySize - size, size};
}

}  // namespace lyntosim
