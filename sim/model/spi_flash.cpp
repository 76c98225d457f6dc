#include "sim/model/spi_flash.h"

#include <algorithm>

namespace lyntosim {

namespace {

constexpr std::uint8_t kIdle = 0xFF;
constexpr std::uint32_t kAddressMask = SpiFlash::kSize - 1;
constexpr std::size_t kAddressEnd = 4;  // opcode + three address bytes

enum Opcode : std::uint8_t {
  kReadJedecId = 0x9F,
  kReadStatus = 0x05,
  kWriteEnable = 0x06,
  kWriteDisable = 0x04,
  kRead = 0x03,
  kFastRead = 0x0B,
  kPageProgram = 0x02,
  kSectorErase = 0x20,
  kBlockErase = 0xD8,
  kChipErase = 0xC7,
  kChipEraseAlt = 0x60,
  kPowerDown = 0xB9,
  kReleasePowerDown = 0xAB,
};

}  // namespace

SpiFlash::SpiFlash() : memory_(kSize, 0xFF) { pageLatch_.fill(0xFF); }

void SpiFlash::Select() {
  selected_ = true;
  count_ = 0;
  address_ = 0;
  dataBytes_ = 0;
  pageLatch_.fill(0xFF);
}

void SpiFlash::Deselect() {
  if (selected_ && count_ > 0) Finish();
  selected_ = false;
  count_ = 0;
}

void SpiFlash::PowerUp() {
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
    return kIdle;
  }
  if (poweredDown_ && opcode_ != kReleasePowerDown) return kIdle;
  return Respond(index, mosi);
}

// Gathers the address bytes 1..3; true while index is one of them.
bool SpiFlash::TakeAddressByte(std::size_t index, std::uint8_t mosi) {
  if (index >= kAddressEnd) return false;
  address_ = ((address_ << 8) | mosi) & 0xFFFFFFu;
  return true;
}

std::uint8_t SpiFlash::Respond(std::size_t index, std::uint8_t mosi) {
  switch (opcode_) {
    case kReadJedecId:
      return index <= kJedecId.size() ? kJedecId[index - 1] : kIdle;
    case kReadStatus:
      return writeEnabled_ ? kStatusWel : 0;
    case kRead:
      if (TakeAddressByte(index, mosi)) return kIdle;
      return ReadNext();
    case kFastRead:
      if (TakeAddressByte(index, mosi) || index == kAddressEnd) return kIdle;
      return ReadNext();
    case kPageProgram:
      if (TakeAddressByte(index, mosi)) return kIdle;
      pageLatch_[(address_ + dataBytes_) % kPageSize] = mosi;
      ++dataBytes_;
      return kIdle;
    case kSectorErase:
    case kBlockErase:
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
    case kPageProgram:
      if (writeEnabled_ && dataBytes_ > 0) {
        const std::uint32_t page = address_ & kAddressMask & ~(kPageSize - 1);
        for (std::uint32_t i = 0; i < kPageSize; ++i) memory_[page + i] &= pageLatch_[i];
        writeEnabled_ = false;
      }
      break;
    case kSectorErase:
      if (count_ == kAddressEnd) Erase(kSectorSize);
      break;
    case kBlockErase:
      if (count_ == kAddressEnd) Erase(kBlockSize);
      break;
    case kChipErase:
    case kChipEraseAlt:
      if (count_ == 1) Erase(kSize);
      break;
    case kPowerDown:
      if (count_ == 1) poweredDown_ = true;
      break;
    default:
      break;
  }
}

void SpiFlash::Erase(std::uint32_t size) {
  if (!writeEnabled_) return;
  const std::uint32_t start = address_ & kAddressMask & ~(size - 1);
  std::fill_n(memory_.begin() + start, size, std::uint8_t{0xFF});
  writeEnabled_ = false;
}

}  // namespace lyntosim
