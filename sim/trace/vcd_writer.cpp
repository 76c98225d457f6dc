/*
 * Turns the simulated adapter's SPI transfers into VCD text appended to a string the caller
 * supplies. TimingForRate fixes the half period and timescale once, and VcdWriter then keeps the
 * current time, the chip-select choice and the last MOSI and MISO levels from call to call.
 * AppendHeader therefore has to come first, and each transfer has to run BeginTransfer, then
 * AppendBytes any number of times, then EndTransfer. Time only moves forward, one half period per
 * step from now_. SCK edges are always written, while MOSI and MISO lines appear only when their
 * level changes.
 */
#include "sim/trace/vcd_writer.h"

#include <array>
#include <charconv>

namespace lyntosim {

namespace {

// Identifier codes of the four signals.
constexpr char kCs = 'c';
constexpr char kSck = 's';
constexpr char kMosi = 'o';
constexpr char kMiso = 'i';

struct Unit {
  std::uint32_t ns;
  std::string_view name;
};
// The units run from coarsest to finest, so the loop settles on the largest one that divides the
// half period; 1 ns divides every value, so a match is always found.
constexpr std::array<Unit, 6> kUnits = {{{100'000, "100 us"},
                                         {10'000, "10 us"},
                                         {1'000, "1 us"},
                                         {100, "100 ns"},
                                         {10, "10 ns"},
                                         {1, "1 ns"}}};

void AppendChange(std::string& out, bool level, char id) {
  out += level ? '1' : '0';
  out += id;
  out += '\n';
}

}  // namespace

VcdTiming TimingForRate(std::uint32_t sckHz) {
  VcdTiming timing;
  timing.sckHz = sckHz;
  // Half of 1e9 / sckHz, rounded; never 0.
  const std::uint64_t half = (1'000'000'000ull + sckHz) / (2ull * sckHz);
  timing.halfPeriodNs = static_cast<std::uint32_t>(half == 0 ? 1 : half);
  for (const Unit& unit : kUnits) {
    // At 1 MHz the half period is 500 ns: 100 ns is the first unit that divides it, giving 5
    // ticks. At 3 MHz, 167 ns is divisible only by 1, giving a 1 ns step and 167 ticks.
    if (timing.halfPeriodNs % unit.ns == 0) {
      timing.unitNs = unit.ns;
      timing.timescale = unit.name;
      break;
    }
  }
  timing.halfPeriodTicks = timing.halfPeriodNs / timing.unitNs;
  return timing;
}

void VcdWriter::AppendHeader(std::string& out) const {
  out += "$version LYNTOX.DLL simulated adapter $end\n";
  out += "$comment SPI mode 0, nominal SCK ";
  out += std::to_string(timing_.sckHz);
  out += " Hz (half period ";
  out += std::to_string(timing_.halfPeriodNs);
  out += " ns); CS0 is active low $end\n";
  out += "$timescale ";
  out += timing_.timescale;
  out += " $end\n";
  out += "$scope module adapter $end\n";
  out += "$var wire 1 c CS0 $end\n";
  out += "$var wire 1 s SCK $end\n";
  out += "$var wire 1 o MOSI $end\n";
  out += "$var wire 1 i MISO $end\n";
  out += "$upscope $end\n";
  out += "$enddefinitions $end\n";
  // The levels at time 0 match the member defaults: CS0 high, SCK low, MOSI low (mosi_ false) and
  // MISO high (miso_ true).
  out += "#0\n$dumpvars\n1c\n0s\n0o\n1i\n$end\n";
}

void VcdWriter::AppendTime(std::string& out, std::uint64_t time) {
  // Every stamp written becomes now_, so each later step is measured from the last change.
  now_ = time;
  std::array<char, 24> digits;
  // Twenty digits hold any uint64, so the 24-character buffer always suffices and to_chars cannot
  // run out of room.
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), time);
  out += '#';
  out.append(digits.data(), result.ptr);
  out += '\n';
}

void VcdWriter::BeginTransfer(std::string& out, bool chipSelected) {
  chipSelected_ = chipSelected;
  firstBit_ = true;
  // A transfer begins kIdleHalfPeriods half periods after the previous transfer's last stamp,
  // whatever the real gap between the calls was.
  AppendTime(out, now_ + kIdleHalfPeriods * timing_.halfPeriodTicks);
  if (chipSelected_) AppendChange(out, false, kCs);
}

void VcdWriter::AppendBytes(std::string& out, BitOrder order, std::span<const std::uint8_t> sent,
                            std::span<const std::uint8_t> received) {
  const std::uint64_t half = timing_.halfPeriodTicks;
  const bool msbFirst = order == BitOrder::kMsbFirst;
  const std::size_t count = sent.size() < received.size() ? sent.size() : received.size();
  for (std::size_t k = 0; k < count; ++k) {
    for (int i = 0; i < 8; ++i) {
      const int bit = msbFirst ? 7 - i : i;
      // The first bit goes out with chip select; every other with a falling edge.
      if (!firstBit_) {
        AppendTime(out, now_ + half);
        AppendChange(out, false, kSck);
      }
      firstBit_ = false;
      const bool mosi = ((sent[k] >> bit) & 1u) != 0;
      const bool miso = ((received[k] >> bit) & 1u) != 0;
      // The assignment inside the argument stores the new level, and it happens only when the
      // level differs from the remembered one.
      if (mosi != mosi_) AppendChange(out, mosi_ = mosi, kMosi);
      if (miso != miso_) AppendChange(out, miso_ = miso, kMiso);
      AppendTime(out, now_ + half);
      AppendChange(out, true, kSck);
    }
  }
}

void VcdWriter::EndTransfer(std::string& out) {
  const std::uint64_t half = timing_.halfPeriodTicks;
  // When no bit went out there was no rising edge, so SCK is already low and no falling edge is
  // written.
  if (!firstBit_) {
    AppendTime(out, now_ + half);
    AppendChange(out, false, kSck);
  }
  AppendTime(out, now_ + half);
  if (chipSelected_) AppendChange(out, true, kCs);
  // MISO goes back high after every transfer, so the next transfer's first bit is compared against
  // the released level.
  if (!miso_) AppendChange(out, miso_ = true, kMiso);
  // Readers that sample the dump take a change as lasting until the next
  // time stamp: without one after it, the release would be lost.
  AppendTime(out, now_ + half);
}

}  // namespace lyntosim
