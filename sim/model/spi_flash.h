// A 1 MiB (8-Mbit) 25-series serial NOR flash on chip select 0.
//
// Commands (opcode first, 24-bit addresses most significant byte first):
//   9F  JEDEC ID: EF 40 14, then MISO idles at FF
//   90 A2 A1 A0            manufacturer / device ID: EF 13 EF 13 ... (A0 bit 0
//                          set: 13 EF ...)
//   AB d d d               release from power-down; device ID 13, repeated
//   4B d d d d             64-bit unique ID, then FF
//   5A A2 A1 A0 dummy      SFDP: JESD216 header and basic parameter table at
//                          80 (256-byte space; the address wraps within it)
//   05                     status register 1, repeated for as long as the chip
//                          stays selected, each byte as it is at that moment
//   01 S1 [S2]             write status register (needs WEL): SRP0, SEC, TB,
//                          BP2..BP0 (see flash_protection.h); S2 is taken and
//                          not modelled (no QE, no CMP)
//   06 / 04                set / clear WEL
//   03 A2 A1 A0            read from A on; the address wraps from the last byte to 0
//   0B A2 A1 A0 dummy      fast read, the same after one dummy byte
//   02 A2 A1 A0 data...    page program
//   20 / 52 / D8 A2 A1 A0  erase the 4 KiB sector / 32 KiB / 64 KiB block holding A
//   C7 or 60               chip erase
//   B9                     deep power-down: every command but AB is ignored
// Address bits above the 1 MiB range are ignored, so higher addresses alias.
//
// Writes follow the part's rules:
// - Program, erase and status writes run when chip select is released, and
//   only while WEL is set. Without WEL they are ignored and change nothing.
// - They then keep the part busy (WIP and WEL set) for the time in
//   flash_timing.h, measured on the steady clock from the release; at the end
//   WEL clears. While busy the part answers only 05: any other command is
//   ignored, MISO reads FF and nothing changes.
// - Program or erase touching a protected range (flash_protection.h) is
//   ignored, as is chip erase with any block protected; WEL clears, and the
//   part is not busy.
// - Erase needs exactly its opcode and address (1 byte for chip erase, 4 for
//   sector and block): a shorter or longer transaction is ignored, WEL stays.
//   Status writes need 1 or 2 data bytes, likewise.
// - Program needs at least one data byte after the address. Data wraps within
//   the 256-byte page; only the last 256 bytes sent count. Programming can
//   only clear bits (new = old AND data); erased bytes read FF.
// The array takes a write's result at the release (what the commit sink is
// told); no command can read it before the busy time is over. The hardware
// write-protect pin is not modelled (it reads high), so SRP0 only holds its
// value. The status register keeps its value across PowerUp, as the part's
// non-volatile bits do; it is not part of an image file.
// Where the flash drives nothing (while an opcode, address or dummy byte goes
// in, after a response ends, unknown or ignored commands, deselected) MISO reads FF.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "sim/environment/flash_settings.h"
#include "sim/model/flash_protection.h"
#include "sim/model/flash_timing.h"
#include "sim/model/spi_target.h"

namespace lyntosim {

class SpiFlash final : public SpiTarget {
 public:
  static constexpr std::uint32_t kSize = kFlashArraySize;
  static constexpr std::uint32_t kPageSize = 256;
  static constexpr std::uint32_t kSectorSize = 4096;
  static constexpr std::uint32_t kHalfBlockSize = 32768;
  static constexpr std::uint32_t kBlockSize = 65536;
  static constexpr std::array<std::uint8_t, 3> kJedecId = {0xEF, 0x40, 0x14};
  static constexpr std::uint8_t kDeviceId = 0x13;
  static constexpr std::uint8_t kStatusWip = 0x01;
  static constexpr std::uint8_t kStatusWel = 0x02;
  static constexpr std::uint64_t kDefaultUniqueId = 0xD1D0'5E17'0000'0001ull;

  using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
  // Told of every completed program and erase: the bytes at offset as they
  // now are. Called before the chip-select release returns.
  using CommitSink = std::function<void(std::uint32_t offset, std::span<const std::uint8_t>)>;

  explicit SpiFlash(FlashTimeScale time = {}, SteadyNow now = &std::chrono::steady_clock::now);

  void Select() override;
  void Deselect() override;
  std::uint8_t Clock(std::uint8_t mosi) override;
  // A read's data phase is copied from the array in one go.
  void ClockMany(std::span<std::uint8_t> io) override;
  void PowerUp() override;

  void SetCommitSink(CommitSink sink) { commit_ = std::move(sink); }
  void SetUniqueId(std::uint64_t id) { uniqueId_ = id; }
  // Replaces the array with contents (kSize bytes), as an image load does.
  void Load(std::span<const std::uint8_t> contents);

  // The memory array as it stands, for tests, images and diagnostics.
  std::span<const std::uint8_t> Contents() const { return memory_; }
  // Status register 1 as 05 would read it now.
  std::uint8_t StatusRegister() const;

 private:
  bool Busy() const;
  bool InReadData() const;
  std::uint8_t Respond(std::size_t index, std::uint8_t mosi);
  std::uint8_t ReadNext();
  void Finish();
  void Program();
  void Erase(std::uint32_t size, FlashOperation operation);
  void WriteStatus();
  void StartBusy(FlashOperation operation);
  bool TakeAddressByte(std::size_t index, std::uint8_t mosi);

  FlashTimeScale time_;
  SteadyNow now_;
  CommitSink commit_;
  std::uint64_t uniqueId_ = kDefaultUniqueId;
  std::vector<std::uint8_t> memory_;
  std::uint8_t statusBits_ = 0;  // SRP0, SEC, TB, BP2..BP0 as last written
  std::chrono::steady_clock::time_point busyUntil_{};
  bool selected_ = false;
  bool writeEnabled_ = false;
  bool poweredDown_ = false;
  // The transaction in progress.
  bool ignored_ = false;   // came in while the part was busy
  std::size_t count_ = 0;  // bytes clocked since chip select
  std::uint8_t opcode_ = 0;
  std::uint8_t firstData_ = 0;  // a status write's S1
  std::uint32_t address_ = 0;
  std::size_t dataBytes_ = 0;
  std::array<std::uint8_t, kPageSize> pageLatch_{};
};

}  // namespace lyntosim
