// The simulated SPI wire as a Value Change Dump (IEEE 1364 VCD), the text
// format waveform viewers and logic-analyzer software read as they are.
//
// One scope, four signals: CS0 (active low), SCK, MOSI, MISO. SPI mode 0: SCK
// idles low, each bit is on MOSI and MISO from the falling edge (or chip
// select) before the rising edge that samples it. Chip select, when the call
// asks for it, goes low one half clock period before the first rising edge and
// high one half period after the last falling edge; one more half period ends
// the transfer. Transfers follow each other
// on one time line, kIdleHalfPeriods apart, whatever the real time between the
// calls was: a viewer shows what went over the wire, not the pauses.
// Between transfers MOSI keeps its last level and MISO is released (high, as
// the pull-up holds a line nobody drives).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sim/trace/bit_order.h"

namespace lyntosim {

// The time grid for a nominal SCK rate. The timescale is the coarsest
// power-of-ten unit that holds a half period exactly, so that sample-based
// readers get few samples per bit; the half period is the rate's rounded to
// whole nanoseconds.
struct VcdTiming {
  std::uint32_t sckHz = 0;
  std::uint32_t halfPeriodNs = 0;
  std::uint32_t unitNs = 1;           // one VCD time step
  std::uint64_t halfPeriodTicks = 0;  // a half period in time steps
  std::string_view timescale;         // "10 ns" and the like
};

// sckHz must be at least 1.
VcdTiming TimingForRate(std::uint32_t sckHz);

inline constexpr std::uint64_t kIdleHalfPeriods = 4;

class VcdWriter {
 public:
  explicit VcdWriter(const VcdTiming& timing) : timing_(timing) {}

  // Declarations and the idle bus at time 0.
  void AppendHeader(std::string& out) const;

  // One transfer, possibly in parts: BeginTransfer, AppendBytes as often as
  // needed, EndTransfer. sent is what the caller handed over and received
  // what it got back, byte for byte; order says which bit goes first.
  void BeginTransfer(std::string& out, bool chipSelected);
  void AppendBytes(std::string& out, BitOrder order, std::span<const std::uint8_t> sent,
                   std::span<const std::uint8_t> received);
  void EndTransfer(std::string& out);

  // The time of the last change written, in time steps.
  std::uint64_t Now() const { return now_; }

 private:
  void AppendTime(std::string& out, std::uint64_t time);

  VcdTiming timing_;
  std::uint64_t now_ = 0;
  bool chipSelected_ = false;
  bool firstBit_ = true;
  bool mosi_ = false;
  bool miso_ = true;
};

}  // namespace lyntosim
