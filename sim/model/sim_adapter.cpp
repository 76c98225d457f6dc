/*
 * Implements the simulated adapter. It builds the SPI target for the configured kind, runs each
 * library call through fault injection and the index, plug and open checks, and moves Stream bytes
 * through the target in the current bit order. When the target is the flash, flash_ points at
 * target_, and the flash's commit sink writes each completed program or erase through to the
 * heap-held FlashImage. Attaching an image loads its bytes into the flash and derives the unique
 * ID from its path. A refusal during construction makes Open fail until a later attach succeeds.
 */
#include "sim/model/sim_adapter.h"

#include <span>

#include "sim/model/spi_flash.h"
#include "sim/model/spi_loopback.h"

namespace lyntosim {

namespace {

// Returns null for kNone, which Open later reports as kNoTarget.
std::unique_ptr<SpiTarget> MakeTarget(TargetKind kind, const FlashSettings& flash,
                                      SpiFlash::SteadyNow now) {
  switch (kind) {
    case TargetKind::kFlash:
      return std::make_unique<SpiFlash>(flash.time, std::move(now));
    case TargetKind::kLoopback:
      return std::make_unique<SpiLoopback>();
    case TargetKind::kNone:
      break;
  }
  return nullptr;
}

// A unique ID that stays with the image: FNV-1a over its full path.
std::uint64_t UniqueIdFor(const std::u16string& path) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char16_t unit : path) {
    // Each UTF-16 unit feeds the hash two bytes, low byte first, so the unit 0x0041 mixes in 0x41
    // and then 0x00.
    for (const unsigned byte : {unit & 0xFFu, unsigned(unit) >> 8}) {
      hash = (hash ^ byte) * 0x100000001B3ull;
    }
  }
  return hash;
}

}  // namespace

SimAdapter::SimAdapter(TargetKind target, bool plugged, const FlashSettings& flash,
                       SpiFlash::SteadyNow now)
    : target_(MakeTarget(target, flash, std::move(now))) {
  status_.target = target;
  status_.plugged = plugged;
  if (target != TargetKind::kFlash) return;
  // The early return above leaves only kFlash, for which MakeTarget built a SpiFlash, so this cast
  // matches the object.
  flash_ = static_cast<SpiFlash*>(target_.get());
  // The sink captures the two heap objects rather than this, so it stays valid when the adapter is
  // moved.
  flash_->SetCommitSink([image = image_.get(), flash = flash_](
                            std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    image->WriteThrough(offset, bytes, flash->Contents());
  });
  // A non-empty error in the settings marks the time setting refused, and Open then returns
  // kTargetRefused.
  status_.flashTimeRefused = !flash.error.empty();
  if (flash.imageFile) {
    const std::filesystem::path file(*flash.imageFile);
    const ImageOutcome outcome = AttachFlashImage(file);
    if (outcome.error != ImageError::kNone) {
      // imageRefused_ keeps Open refusing until an attach succeeds and clears it.
      image_->Refuse(file, outcome);
      imageRefused_ = true;
    }
  }
}

ImageOutcome SimAdapter::AttachFlashImage(const std::filesystem::path& file) {
  if (!flash_) return {ImageError::kNoFlash, 0};
  // Attach works on a copy of the array, and only a successful outcome loads that copy back, so a
  // failed attach leaves the flash as it was.
  std::vector<std::uint8_t> contents(flash_->Contents().begin(), flash_->Contents().end());
  const ImageOutcome outcome = image_->Attach(file, contents);
  if (outcome.error != ImageError::kNone) return outcome;
  flash_->Load(contents);
  // The ID is hashed from the path the image reports, so reattaching the same file gives the same
  // ID.
  flash_->SetUniqueId(UniqueIdFor(image_->Status().path));
  imageRefused_ = false;
  return outcome;
}

ImageOutcome SimAdapter::DetachFlashImage() {
  if (!flash_) return {ImageError::kNoFlash, 0};
  image_->Detach();
  imageRefused_ = false;
  flash_->SetUniqueId(SpiFlash::kDefaultUniqueId);
  return {};
}

ImageOutcome SimAdapter::DumpFlash(const std::filesystem::path& file) const {
  if (!flash_) return {ImageError::kNoFlash, 0};
  return WriteImageFile(file, flash_->Contents());
}

ImageOutcome SimAdapter::LoadFlash(const std::filesystem::path& file) {
  if (!flash_) return {ImageError::kNoFlash, 0};
  std::vector<std::uint8_t> contents;
  const ImageOutcome outcome = ReadImageFile(file, SpiFlash::kSize, contents);
  if (outcome.error != ImageError::kNone) return outcome;
  flash_->Load(contents);
  // Writes the whole array through from offset 0 so that an attached image matches the loaded
  // contents.
  image_->WriteThrough(0, flash_->Contents(), flash_->Contents());
  return outcome;
}

bool SimAdapter::TakeFault(FaultCall call) {
  std::uint32_t& pending = status_.failuresPending[static_cast<std::size_t>(call)];
  // Each call consumes one pending failure: after FailNext(kStream, 2), two Stream calls fail and
  // the third goes ahead.
  if (pending == 0) return false;
  --pending;
  return true;
}

bool SimAdapter::Usable(std::uint32_t index) const { return index == 0 && status_.open; }

OpenResult SimAdapter::Open(std::uint32_t index) {
  // This check comes first, so a call that would fail anyway still uses up an injected failure.
  if (TakeFault(FaultCall::kOpen)) return OpenResult::kInjectedFault;
  if (index != 0) return OpenResult::kNoSuchAdapter;
  if (!status_.plugged) return OpenResult::kUnplugged;
  if (!target_) return OpenResult::kNoTarget;
  if (status_.flashTimeRefused || imageRefused_) return OpenResult::kTargetRefused;
  status_.open = true;
  return OpenResult::kOpened;
}

void SimAdapter::Close(std::uint32_t index) {
  if (index == 0) status_.open = false;
}

bool SimAdapter::AcceptNotifyRegistration(std::uint32_t index) {
  if (TakeFault(FaultCall::kNotify)) return false;
  return index == 0;
}

bool SimAdapter::SetStream(std::uint32_t index, std::uint32_t mode) {
  if (TakeFault(FaultCall::kSetStream)) return false;
  if (!Usable(index)) return false;
  // Only bit 7 counts: a mode of 0x81 selects most significant bit first, and 0x01 selects least
  // significant bit first.
  status_.bitOrder = (mode & kStreamBitOrderMsbFirst) ? BitOrder::kMsbFirst : BitOrder::kLsbFirst;
  return true;
}

bool SimAdapter::Stream(std::uint32_t index, std::uint32_t chipSelect, std::uint32_t length,
                        std::uint8_t* buffer) {
  if (TakeFault(FaultCall::kStream)) return false;
  if (!Usable(index)) return false;
  // A zero-length call needs no buffer, yet it still counts as a transfer.
  if (length > 0) {
    if (buffer == nullptr) return false;
    Transfer(*target_, status_.bitOrder, (chipSelect & kChipSelect0) != 0,
             std::span<std::uint8_t>(buffer, length));
  }
  ++status_.transfers;
  // Both counters are 32-bit and wrap on overflow.
  status_.bytesMoved += length;
  return true;
}

bool SimAdapter::SetPlugged(bool plugged) {
  if (status_.plugged == plugged) return false;
  status_.plugged = plugged;
  if (plugged) {
    // Plugging in resets the bit order and powers up the target; pulling out only closes the
    // adapter.
    status_.bitOrder = BitOrder::kMsbFirst;
    if (target_) target_->PowerUp();
  } else {
    status_.open = false;
  }
  return true;
}

void SimAdapter::FailNext(FaultCall call, std::uint32_t count) {
  status_.failuresPending[static_cast<std::size_t>(call)] = count;
}

AdapterStatus SimAdapter::Status() const {
  AdapterStatus status = status_;
  // The image status is read fresh from the FlashImage on each call.
  status.image = image_->Status();
  return status;
}

}  // namespace lyntosim
