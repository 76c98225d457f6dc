// The simulated adapter's state and the rules of the library calls on it.
// Not synchronised: SimLibrary holds the lock.
//
// - Only adapter index 0 exists. Any other index fails to open and every
//   other call on it fails or does nothing.
// - Stream mode (SetStream): bit 7 is the bit order, 1 = most significant bit
//   first. All other bits are accepted and ignored; the simulated wire has
//   no clock rate or other option to set. The mode returns to most
//   significant bit first each time the adapter is plugged in.
// - Chip select (Stream): bit 7 asserts chip select 0 for the whole call and
//   releases it after, so one call is one transaction. Without bit 7 no chip
//   is selected: the flash ignores the clocks and MISO reads FF (a loopback
//   wire still echoes). Bits 0-6 and 8-31 are ignored.
// - SetStream and Stream need the adapter open (and so plugged in). Opening
//   an open adapter succeeds and keeps it open; removal closes it.
// - Fault injection: the next N calls of a function fail, whatever they
//   would otherwise have done. For SetDeviceNotify only registrations count;
//   a cancellation always works.
// - The flash target (spi_flash.h) may keep its contents in an image file
//   (flash_image.h). A flash time setting that was refused, or an image file
//   refused at start, leaves the flash not started: the adapter refuses to
//   open (kTargetRefused) until an image is attached that it takes.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "sim/environment/sim_config.h"
#include "sim/model/flash_image.h"
#include "sim/model/spi_flash.h"
#include "sim/model/spi_target.h"
#include "sim/model/spi_wire.h"

namespace lyntosim {

// The library functions whose next calls can be made to fail.
enum class FaultCall : std::uint32_t { kOpen = 0, kNotify = 1, kSetStream = 2, kStream = 3 };
inline constexpr std::size_t kFaultCallCount = 4;

enum class OpenResult {
  kOpened,
  kNoSuchAdapter,
  kUnplugged,
  kNoTarget,
  kTargetRefused,  // the flash did not start: see AdapterStatus
  kInjectedFault
};

inline constexpr std::uint32_t kStreamBitOrderMsbFirst = 0x80;
inline constexpr std::uint32_t kChipSelect0 = 0x80;

struct AdapterStatus {
  bool plugged = false;
  bool open = false;
  TargetKind target = TargetKind::kFlash;
  BitOrder bitOrder = BitOrder::kMsbFirst;
  std::uint32_t transfers = 0;   // successful Stream calls (wraps)
  std::uint32_t bytesMoved = 0;  // bytes they moved (wraps)
  std::array<std::uint32_t, kFaultCallCount> failuresPending{};
  bool flashTimeRefused = false;  // the time setting was refused: the flash did not start
  ImageStatus image;
};

class SimAdapter {
 public:
  SimAdapter(TargetKind target, bool plugged, const FlashSettings& flash = {},
             SpiFlash::SteadyNow now = &std::chrono::steady_clock::now);

  OpenResult Open(std::uint32_t index);
  void Close(std::uint32_t index);
  // A registration's turn at the checks; true when it may go ahead.
  bool AcceptNotifyRegistration(std::uint32_t index);
  bool SetStream(std::uint32_t index, std::uint32_t mode);
  bool Stream(std::uint32_t index, std::uint32_t chipSelect, std::uint32_t length,
              std::uint8_t* buffer);

  // True when the state changed, i.e. an arrival or removal happened.
  bool SetPlugged(bool plugged);
  // The next count calls of call fail; 0 clears what was pending.
  void FailNext(FaultCall call, std::uint32_t count);

  // The flash's image file: attach (see FlashImage::Attach), detach, take a
  // copy of the contents, or replace them with a file's (written through to
  // the image, if any). kNoFlash when the bus has no flash.
  ImageOutcome AttachFlashImage(const std::filesystem::path& file);
  ImageOutcome DetachFlashImage();
  ImageOutcome DumpFlash(const std::filesystem::path& file) const;
  ImageOutcome LoadFlash(const std::filesystem::path& file);

  AdapterStatus Status() const;
  bool Plugged() const { return status_.plugged; }

 private:
  bool TakeFault(FaultCall call);
  bool Usable(std::uint32_t index) const;

  std::unique_ptr<SpiTarget> target_;
  SpiFlash* flash_ = nullptr;  // target_, when it is the flash
  // On the heap, where the flash's commit sink finds it when the adapter moves.
  std::unique_ptr<FlashImage> image_ = std::make_unique<FlashImage>();
  bool imageRefused_ = false;
  AdapterStatus status_;
};

}  // namespace lyntosim
