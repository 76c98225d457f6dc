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
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "sim/environment/sim_config.h"
#include "sim/model/spi_target.h"
#include "sim/model/spi_wire.h"

namespace lyntosim {

// The library functions whose next calls can be made to fail.
enum class FaultCall : std::uint32_t { kOpen = 0, kNotify = 1, kSetStream = 2, kStream = 3 };
inline constexpr std::size_t kFaultCallCount = 4;

enum class OpenResult { kOpened, kNoSuchAdapter, kUnplugged, kNoTarget, kInjectedFault };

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
};

class SimAdapter {
 public:
  SimAdapter(TargetKind target, bool plugged);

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

  AdapterStatus Status() const;
  bool Plugged() const { return status_.plugged; }

 private:
  bool TakeFault(FaultCall call);
  bool Usable(std::uint32_t index) const;

  std::unique_ptr<SpiTarget> target_;
  AdapterStatus status_;
};

}  // namespace lyntosim
