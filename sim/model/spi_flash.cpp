/*
 * Models the serial flash as a byte-by-byte state machine. Select resets the transaction, Clock
 * takes the opcode at byte 0 and passes later bytes to Respond, and Deselect calls Finish, where
 * writes, erases, status writes and power-down take effect. Writes need the write-enable latch and
 * must not touch a protected range. They then start a busy period timed on the injected clock and
 * hand the changed bytes to the commit sink. ClockMany copies a read's data phase straight from
 * the array. PowerUp clears busy, selection, write enable and power-down but keeps the array and
 * status bits.
 */
#include "sim/model/spi_flash.h"

#include <algorithm>

namespace lyntosim {

namespace {

constexpr std::uint8_t kIdle = 0xFF;
// Masking with kSize - 1 folds any address into the array, which relies on kSize being a power of
// two.
constexpr std::uint32_t kAddressMask = SpiFlash::kSize - 1;
constexpr std::size_t kAddressEnd = 4;  // opcode + three address bytes
// The two low bits, WIP and WEL, are never stored; a status write keeps only the upper six.
constexpr std::uint8_t kWritableStatusBits = 0xFC;

enum Opcode : std::uint8_t {
  kReadJedecId = 0x9F,
  kReadManufacturerId = 0x90,
  kReadUniqueId = 0x4B,
  kReadSfdp = 0x5A,
  kReadStatus = 0x05,
  kWriteStatus = 0x01,
  kWriteEnable = 0x06,
  kWriteDisable = 0x04,
  kRead = 0x03,
  kFastRead = 0x0B,
  kPageProgram = 0x02,
  kSectorErase = 0x20,
  kBlockErase32K = 0x52,
  kBlockErase = 0xD8,
  kChipErase = 0xC7,
  kChipEraseAlt = 0x60,
  kPowerDown = 0xB9,
  kReleasePowerDown = 0xAB,
};

// The eight unique-ID bytes sit at transaction indices 5 to 12.
constexpr std::size_t kUniqueIdStart = 5;  // opcode + four dummy bytes
constexpr std::uint32_t kSfdpMask = 0xFF;

// The SFDP space: JESD216 (revision 1.0) header with one parameter header,
// and the nine-DWORD basic flash parameter table at 80h, DWORDs little-endian.
constexpr std::array<std::uint8_t, 0x80 + 36> kSfdp = [] {
  std::array<std::uint8_t, 0x80 + 36> t{};
  // Any byte not set below reads FF, including the gap between the header and the table at 80h.
  for (auto& b : t) b = 0xFF;
  const std::uint8_t header[] = {
      'S',  'F',  'D',  'P',
      0x00, 0x01, 0x00, 0xFF,  // signature, rev 1.0, 1 header, FF
      0x00, 0x00, 0x01, 0x09,
      0x80, 0x00, 0x00, 0xFF,  // basic table: ID 00, rev 1.0, 9 DWORDs at 80h
  };
  const std::uint8_t basic[] = {
      // 1: 4 KiB erase uniform (01), write granularity >= 64 bytes, status
      //    bits non-volatile; 4 KiB erase opcode 20; 3-byte addresses only, no
      //    DTR, no dual or quad reads.
      0xE5,
      0x20,
      0x80,
      0xFF,
      // 2: density, in bits minus one: 8 Mbit.
      0xFF,
      0xFF,
      0x7F,
      0x00,
      // 3, 4: no 1-4-4, 1-1-4, 1-1-2, 1-2-2 fast reads.
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      // 5: no 2-2-2, no 4-4-4.
      0xEE,
      0xFF,
      0xFF,
      0xFF,
      // 6, 7: their parameters, unused.
      0xFF,
      0xFF,
      0x00,
      0x00,
      0xFF,
      0xFF,
      0x00,
      0x00,
      // 8: erase type 1: 2^12 bytes by 20; type 2: 2^15 bytes by 52.
      0x0C,
      0x20,
      0x0F,
      0x52,
      // 9: erase type 3: 2^16 bytes by D8; no type 4.
      0x10,
      0xD8,
      0x00,
      0x00,
  };
  for (std::size_t i = 0; i < sizeof header; ++i) t[i] = header[i];
  // The basic table fills 0x80 to 0xA3, which is exactly the end of the 0x80 + 36 array.
  for (std::size_t i = 0; i < sizeof basic; ++i) t[0x80 + i] = basic[i];
  return t;
}();

}  // namespace

SpiFlash::SpiFlash(FlashTimeScale time, SteadyNow now)
    : time_(time), now_(std::move(now)), memory_(kSize, 0xFF) {
  pageLatch_.fill(0xFF);
}

bool SpiFlash::Busy() const {
  // A default time point means no write has started since construction or PowerUp; otherwise busy
  // ends by itself once now_ passes busyUntil_.
  return busyUntil_ != std::chrono::steady_clock::time_point{} && now_() < busyUntil_;
}

std::uint8_t SpiFlash::StatusRegister() const {
  // StartBusy has already cleared writeEnabled_, so WEL reads as set only until the busy time
  // ends.
  if (Busy()) return statusBits_ | kStatusWel | kStatusWip;
  return statusBits_ | (writeEnabled_ ? kStatusWel : 0);
}

void SpiFlash::Load(std::span<const std::uint8_t> contents) {
  // Shorter contents overwrite only their own length, and bytes beyond kSize are dropped.
  std::copy_n(contents.begin(), std::min<std::size_t>(contents.size(), kSize), memory_.begin());
}

void SpiFlash::Select() {
  selected_ = true;
  ignored_ = false;
  count_ = 0;
  address_ = 0;
  dataBytes_ = 0;
  pageLatch_.fill(0xFF);
}

void SpiFlash::Deselect() {
  // Only a transaction that clocked at least one byte and was not ignored acts on release.
  if (selected_ && count_ > 0 && !ignored_) Finish();
  selected_ = false;
  count_ = 0;
}

void SpiFlash::PowerUp() {
  // A write cut short by losing power simply ends.
  busyUntil_ = {};
  selected_ = false;
  count_ = 0;
  writeEnabled_ = false;
  poweredDown_ = false;
}

std::uint8_t SpiFlash::Clock(std::uint8_t mosi) {
  if (!selected_) return kIdle;
  const std::size_t index = count_;
  // Saturate rather than wrap, so a very long transaction keeps its meaning.
  if (count_ < SIZE_MAX) ++count_;
  if (index == 0) {
    opcode_ = mosi;
    // Only a status read gets through while a write is in progress.
    ignored_ = opcode_ != kReadStatus && Busy();
    return kIdle;
  }
  if (ignored_) return kIdle;
  if (poweredDown_ && opcode_ != kReleasePowerDown) return kIdle;
  return Respond(index, mosi);
}

bool SpiFlash::InReadData() const {
  if (!selected_ || ignored_ || poweredDown_) return false;
  // For example, after 03 A2 A1 A0, count_ is 4 and data begins; fast read begins one byte later,
  // after its dummy byte.
  return (opcode_ == kRead && count_ >= kAddressEnd) ||
         (opcode_ == kFastRead && count_ > kAddressEnd);
}

void SpiFlash::ClockMany(std::span<std::uint8_t> io) {
  std::size_t i = 0;
  while (i < io.size()) {
    if (!InReadData()) {
      io[i] = Clock(io[i]);
      ++i;
      continue;
    }
    // Up to the end of the array, where the address wraps to 0.
    const std::uint32_t at = address_ & kAddressMask;
    // With at = kSize - 2 and 10 bytes left, the first pass copies 2 bytes and wraps address_ to
    // 0, and the next pass copies the other 8.
    const std::size_t n = std::min<std::size_t>(io.size() - i, kSize - at);
    std::copy_n(memory_.begin() + at, n, io.begin() + static_cast<std::ptrdiff_t>(i));
    address_ = static_cast<std::uint32_t>((at + n) & kAddressMask);
    // Saturates as Clock does, so Finish still sees a long transaction as long.
    count_ = count_ > SIZE_MAX - n ? SIZE_MAX : count_ + n;
    i += n;
  }
}

// Gathers the address bytes 1..3; true while index is one of them.
bool SpiFlash::TakeAddressByte(std::size_t index, std::uint8_t mosi) {
  if (index >= kAddressEnd) return false;
  // Three bytes build a big-endian 24-bit address: 01 23 45 gives 0x012345.
  address_ = ((address_ << 8) | mosi) & 0xFFFFFFu;
  return true;
}

std::uint8_t SpiFlash::Respond(std::size_t index, std::uint8_t mosi) {
  switch (opcode_) {
    case kReadJedecId:
      return index <= kJedecId.size() ? kJedecId[index - 1] : kIdle;
    case kReadManufacturerId: {
      if (TakeAddressByte(index, mosi)) return kIdle;
      const bool deviceFirst = (address_ & 1) != 0;
      // With address bit 0 clear, index 4 gives the manufacturer byte and index 5 the device ID,
      // alternating after that; with the bit set the order swaps.
      return ((index - kAddressEnd) % 2 == 0) != deviceFirst ? kJedecId[0] : kDeviceId;
    }
    case kReadUniqueId:
      if (index < kUniqueIdStart || index >= kUniqueIdStart + 8) return kIdle;
      // Most significant byte first: index 5 sends bits 63 to 56, and index 12 sends bits 7 to 0.
      return static_cast<std::uint8_t>(uniqueId_ >> (8 * (7 - (index - kUniqueIdStart))));
    case kReadSfdp: {
      // Index 4 is the dummy byte; each later byte reads and advances the address within the
      // 256-byte space, and anything past the table reads FF.
      if (TakeAddressByte(index, mosi) || index == kAddressEnd) return kIdle;
      const std::uint32_t at = address_ & kSfdpMask;
      address_ = (address_ + 1) & kSfdpMask;
      return at < kSfdp.size() ? kSfdp[at] : kIdle;
    }
    case kReadStatus:
      return StatusRegister();
    case kWriteStatus:
      // Only S1 is kept; an S2 byte is accepted and dropped.
      if (index == 1) firstData_ = mosi;
      return kIdle;
    case kRead:
      if (TakeAddressByte(index, mosi)) return kIdle;
      return ReadNext();
    case kFastRead:
      if (TakeAddressByte(index, mosi) || index == kAddressEnd) return kIdle;
      return ReadNext();
    case kPageProgram:
      if (TakeAddressByte(index, mosi)) return kIdle;
      // address_ stays fixed here, so the latch index wraps from the start address's offset: a
      // start at 0xF0 with 20 bytes fills 0xF0 to 0xFF, then 0x00 to 0x03.
      pageLatch_[(address_ + dataBytes_) % kPageSize] = mosi;
      ++dataBytes_;
      return kIdle;
    case kSectorErase:
    case kBlockErase32K:
    case kBlockErase:
      // Extra bytes are accepted here, and Finish then rejects the transaction by its count.
      TakeAddressByte(index, mosi);
      return kIdle;
    case kReleasePowerDown:
      return index < kAddressEnd ? kIdle : kDeviceId;
    default:
      return kIdle;
  }
}

std::uint8_t SpiFlash::ReadNext() {
  const std::uint8_t value = memory_[address_ & kAddressMask];
  address_ = (address_ + 1) & kAddressMask;
  return value;
}

// Chip select released: the commands that act on release do so now.
void SpiFlash::Finish() {
  if (poweredDown_) {
    // In power-down, only a release acts; writes and every other command are dropped.
    if (opcode_ == kReleasePowerDown) poweredDown_ = false;
    return;
  }
  switch (opcode_) {
    case kWriteEnable:
      writeEnabled_ = true;
      break;
    case kWriteDisable:
      writeEnabled_ = false;
      break;
    case kWriteStatus:
      // A count of 2 or 3 means one or two data bytes followed the opcode.
      if (count_ == 2 || count_ == 3) WriteStatus();
      break;
    case kPageProgram:
      if (dataBytes_ > 0) Program();
      break;
    case kSectorErase:
      // Exactly four bytes are required, so a longer sector erase changes nothing and WEL stays
      // set.
      if (count_ == kAddressEnd) Erase(kSectorSize, FlashOperation::kSectorErase);
      break;
    case kBlockErase32K:
      if (count_ == kAddressEnd) Erase(kHalfBlockSize, FlashOperation::kBlockErase32K);
      break;
    case kBlockErase:
      if (count_ == kAddressEnd) Erase(kBlockSize, FlashOperation::kBlockErase64K);
      break;
    case kChipErase:
    case kChipEraseAlt:
      if (count_ == 1) Erase(kSize, FlashOperation::kChipErase);
      break;
    case kPowerDown:
      if (count_ == 1) poweredDown_ = true;
      break;
    default:
      break;
  }
}

void SpiFlash::StartBusy(FlashOperation operation) {
  writeEnabled_ = false;
  const auto busy = BusyTime(operation, time_);
  // With a zero busy time, busyUntil_ is left unchanged and the part reports ready at once.
  if (busy.count() > 0) busyUntil_ = now_() + busy;
}

void SpiFlash::WriteStatus() {
  if (!writeEnabled_) return;
  statusBits_ = firstData_ & kWritableStatusBits;
  StartBusy(FlashOperation::kWriteStatus);
}

void SpiFlash::Program() {
  if (!writeEnabled_) return;
  // The page comes from the start address: 0x1234F0 masks to 0x0234F0, which gives page 0x023400.
  const std::uint32_t page = address_ & kAddressMask & ~(kPageSize - 1);
  if (ProtectedRange(statusBits_).Overlaps(page, kPageSize)) {
    writeEnabled_ = false;
    return;
  }
  // Latch bytes that were never sent stay FF, so the AND leaves those memory bytes as they were.
  for (std::uint32_t i = 0; i < kPageSize; ++i) memory_[page + i] &= pageLatch_[i];
  StartBusy(FlashOperation::kPageProgram);
  // The sink sees the page as it is after the change, before the busy time is over.
  if (commit_) commit_(page, std::span<const std::uint8_t>(memory_).subspan(page, kPageSize));
}

void SpiFlash::Erase(std::uint32_t size, FlashOperation operation) {
  if (!writeEnabled_) return;
  // Aligns down to the erase size; a chip erase, with size kSize, always starts at 0.
  const std::uint32_t start = address_ & kAddressMask & ~(size - 1);
  // A refused erase clears WEL without starting a busy period.
  if (ProtectedRange(statusBits_).Overlaps(start, size)) {
    writeEnabled_ = false;
    return;
  }
  std::fill_n(memory_.begin() + start, size, std::uint8_t{0xFF});
  StartBusy(operation);
  if (commit_) commit_(start, std::span<const std::uint8_t>(memory_).subspan(start, size));
}

}  // namespace lyntosim
