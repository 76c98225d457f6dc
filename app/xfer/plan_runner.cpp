/*
 * Carries out a TransferPlan step by step through the AdapterPort and RunOutput interfaces.
 * RunPlan builds a Runner, whose RunSteps walks the steps and recurses into repeat bodies. Along
 * the way it keeps the current bit order, the bytes of the last send (which a following expect
 * checks), and the time of each transfer. Run then turns how the walk ended into an exit status
 * and, after more than one transfer, writes a summary line.
 */
#include "app/xfer/plan_runner.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "app/xfer/byte_text.h"
#include "app/xfer/exit_status.h"
#include "hexconv/hexconv.h"

namespace spixfer {
namespace {

// Reads the first two UTF-16 code units of hexconv::FormatByte's result and narrows each to char.
std::string Hex(std::uint8_t b) {
  const std::u16string wide = hexconv::FormatByte(b);
  return {static_cast<char>(wide[0]), static_cast<char>(wide[1])};
}

// One decimal place, e.g. 12.345 becomes "12.3".
std::string Microseconds(double microseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", microseconds);
  return text;
}

constexpr std::size_t kMaxTimedTransfers = 1'000'000;

class Runner {
 public:
  Runner(const TransferPlan& plan, AdapterPort& port, RunOutput& output)
      : plan_(plan), port_(port), output_(output), msbFirst_(plan.msbFirst) {}

  RunResult Run() {
    const bool finished = RunSteps(plan_.steps);
    // Mismatches reach this point with kExitDone only under --keep-going; without it, Expect has
    // already set kExitMismatch and stopped the walk.
    if (finished && result_.exitStatus == kExitDone && result_.mismatches > 0) {
      result_.exitStatus = kExitMismatch;
    }
    // A false return with no status set came from Interrupted or from Wait, and neither of those
    // sets a status itself.
    if (!finished && result_.exitStatus == kExitDone) result_.exitStatus = kExitInterrupted;
    if (result_.exitStatus == kExitInterrupted) output_.Diagnostic("interrupted");
    // Summarise reads times_.front() and back(), which are present here because every counted
    // transfer pushed a time until the cap.
    if (result_.transfers > 1) Summarise();
    return result_;
  }

 private:
  // false: stop (an error, a mismatch without --keep-going, or Ctrl+C).
  bool RunSteps(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      // Checked before every step, including each step of every repeat round, so Ctrl+C stops the
      // walk between steps.
      if (port_.Interrupted()) return false;
      switch (step.kind) {
        case Step::Kind::kMsbFirst:
        case Step::Kind::kLsbFirst:
          msbFirst_ = step.kind == Step::Kind::kMsbFirst;
          break;
        case Step::Kind::kSend:
          if (!Send(step)) return false;
          break;
        case Step::Kind::kExpect:
          if (!Expect(step)) return false;
          break;
        case Step::Kind::kWait:
          if (!port_.Wait(step.value)) return false;
          break;
        case Step::Kind::kRepeat:
          // Each round recurses into the body; the script parser limits how deep this nesting
          // goes.
          for (std::uint32_t k = 0; k < step.value; ++k) {
            if (!RunSteps(step.body)) return false;
          }
          break;
      }
    }
    return true;
  }

  // "file:line: " for a script's step, nothing on the command line.
  std::string Prefix(const Step& step) const {
    if (step.line == 0) return {};
    return plan_.source + ":" + std::to_string(step.line) + ": ";
  }

  bool Send(const Step& step) {
    // received_ starts as a copy of the bytes to send, which Transfer overwrites in place. It
    // stays what later Expect steps check until the next Send.
    received_.assign(step.bytes.begin(), step.bytes.end());
    const double start = port_.NowMicroseconds();
    if (!port_.SetStream(msbFirst_)) {
      output_.Diagnostic(Prefix(step) + "LYNTO_SetStream refused " +
                         (msbFirst_ ? "most" : "least") + " significant bit first");
      result_.exitStatus = kExitAdapter;
      return false;
    }
    if (!port_.Transfer(received_)) {
      output_.Diagnostic(Prefix(step) + "LYNTO_StreamSPI4 refused the transfer of " +
                         std::to_string(received_.size()) +
                         (received_.size() == 1 ? " byte" : " bytes"));
      result_.exitStatus = kExitAdapter;
      return false;
    }
    // A script's nested repeats may run on for ever: the times of the first
    // million transfers make the figures.
    if (times_.size() < kMaxTimedTransfers) times_.push_back(port_.NowMicroseconds() - start);
    ++result_.transfers;
    result_.bytes += received_.size();
    if (!plan_.quiet) output_.Received(received_);
    return true;
  }

  bool Expect(const Step& step) {
    const auto difference = CompareExpected(received_, step.bytes, step.mask);
    if (!difference) return true;
    ++result_.mismatches;
    output_.Diagnostic(Prefix(step) + *difference);
    // With --keep-going the mismatch is counted and reported, and the walk goes on.
    if (plan_.keepGoing) return true;
    result_.exitStatus = kExitMismatch;
    return false;
  }

  void Summarise() {
    std::sort(times_.begin(), times_.end());
    const std::size_t n = times_.size();
    // Median of the sorted times: {10, 20, 30, 40} gives (20 + 30) / 2 = 25, and three times give
    // the middle one.
    const double median = n % 2 == 1 ? times_[n / 2] : (times_[n / 2 - 1] + times_[n / 2]) / 2;
    output_.Diagnostic(std::to_string(result_.transfers) + " transfers, " +
                       std::to_string(result_.bytes) + " bytes, per transfer min " +
                       Microseconds(times_.front()) + " / median " + Microseconds(median) +
                       " / max " + Microseconds(times_.back()) + " us, " +
                       std::to_string(result_.mismatches) + " mismatches");
  }

  const TransferPlan& plan_;
  AdapterPort& port_;
  RunOutput& output_;
  bool msbFirst_;
  std::vector<std::uint8_t> received_;
  std::vector<double> times_;
  RunResult result_;
};

}  // namespace

// Walks only the expected bytes, so extra received bytes are ignored. Positions where the mask is
// 0x00 never differ, positions past received's end always do, and mask must be at least as long as
// expected. For example, received 01 02 03 against expected 01 FF 03 04 with mask FF FF 00 FF
// differs at offsets 1 and 3, giving first 1 and differing 2.
std::optional<std::string> CompareExpected(std::span<const std::uint8_t> received,
                                           std::span<const std::uint8_t> expected,
                                           std::span<const std::uint8_t> mask) {
  std::size_t first = expected.size();
  std::size_t differing = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const bool differs = k >= received.size() || ((received[k] ^ expected[k]) & mask[k]) != 0;
    if (!differs) continue;
    // The post-increment compares the old count, so only the first differing position sets first.
    if (differing++ == 0) first = k;
  }
  if (differing == 0) return std::nullopt;
  // "nothing" stands for a position past the end of what was received.
  const std::string got = first < received.size() ? Hex(received[first]) : "nothing";
  return "mismatch at offset " + std::to_string(first) + ": expected " + Hex(expected[first]) +
         ", received " + got + " (" + std::to_string(differing) + " of " +
         std::to_string(expected.size()) + " bytes differ)";
}

RunResult RunPlan(const TransferPlan& plan, AdapterPort& port, RunOutput& output) {
  return Runner(plan, port, output).Run();
}

}  // namespace spixfer
