// A 1 MiB (8-Mbit) 25-series serial NOR flash on chip select 0.
//
// Commands (opcode first, 24-bit addresses most significant byte first):
//   9F  JEDEC ID: EF 40 14, then MISO idles at FF
//   05  status register, repeated for as long as the chip stays selected
//       (bit 0 WIP, bit 1 WEL)
//   06 / 04  set / clear WEL
//   03 A2 A1 A0            read from A on; the address wraps from the last byte to 0
//   0B A2 A1 A0 dummy      fast read, the same after one dummy byte
//   02 A2 A1 A0 data...    page program
//   20 / D8 A2 A1 A0       erase the 4 KiB sector / 64 KiB block holding A
//   C7 or 60               chip erase
//   B9                     deep power-down: every command but AB is ignored
//   AB d d d               release from power-down; device ID 13, repeated
// Address bits above the 1 MiB range are ignored, so higher addresses alias.
//
// Writes follow the part's rules, with every operation finishing instantly:
// - Program and erase run when chip select is released, and only while WEL is
//   set; a run clears WEL. Without WEL they are ignored and change nothing.
// - Erase needs exactly its opcode and address (1 byte for chip erase, 4 for
//   sector and block): a shorter or longer transaction is ignored, WEL stays.
// - Program needs at least one data byte after the address. Data wraps within
//   the 256-byte page; only the last 256 bytes sent count. Programming can
//   only clear bits (new = old AND data); erased bytes read FF.
// - Nothing is ever busy, so WIP always reads 0.
// Where the flash drives nothing (while an opcode, address or dummy byte goes
// in, after a response ends, unknown commands, deselected) MISO reads FF.
// Contents are kept in memory only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/model/spi_target.h"

namespace lyntosim {

class SpiFlash final : public SpiTarget {
 public:
  static constexpr std::uint32_t kSize = 1u << 20;
  static constexpr std::uint32_t kPageSize = 256;
  static constexpr std::uint32_t kSectorSize = 4096;
  static constexpr std::uint32_t kBlockSize = 65536;
  static constexpr std::array<std::uint8_t, 3> kJedecId = {0xEF, 0x40, 0x14};
  static constexpr std::uint8_t kDeviceId = 0x13;
  static constexpr std::uint8_t kStatusWip = 0x01;
  static constexpr std::uint8_t kStatusWel = 0x02;

  SpiFlash();

  void Select() override;
  void Deselect() override;
  std::uint8_t Clock(std::uint8_t mosi) override;
  void PowerUp() override;

  // The memory array as it stands, for tests and diagnostics.
  std::span<const std::uint8_t> Contents() const { return memory_; }

 private:
  std::uint8_t Respond(std::size_t index, std::uint8_t mosi);
  std::uint8_t ReadNext();
  void Finish();
  void Erase(std::uint32_t size);
  bool TakeAddressByte(std::size_t index, std::uint8_t mosi);

  std::vector<std::uint8_t> memory_;
  bool selected_ = false;
  bool writeEnabled_ = false;
  bool poweredDown_ = false;
  // The transaction in progress.
  std::size_t count_ = 0;  // bytes clocked since chip select
  std::uint8_t opcode_ = 0;
  std::uint32_t address_ = 0;
  std::size_t dataBytes_ = 0;
  std::array<std::uint8_t, kPageSize> pageLatch_{};
};

}  // namespace lyntosim
