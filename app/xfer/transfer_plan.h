// What spixfer will do once the adapter is open, fixed before anything is
// sent: a tree of steps (a script's, or one transfer repeated), every byte
// already checked.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/xfer/command_line.h"

namespace spixfer {

struct Step {
  enum class Kind { kMsbFirst, kLsbFirst, kSend, kExpect, kWait, kRepeat };
  Kind kind = Kind::kSend;
  std::vector<std::uint8_t> bytes;  // kSend: to send; kExpect: expected
  std::vector<std::uint8_t> mask;   // kExpect: 0xFF compares, 0x00 matches any
  std::uint32_t value = 0;          // kWait: milliseconds; kRepeat: times
  std::vector<Step> body;           // kRepeat
  std::uint32_t line = 0;           // the script's line; 0 on the command line

  static Step Order(bool msbFirst, std::uint32_t line = 0) {
    return Make(msbFirst ? Kind::kMsbFirst : Kind::kLsbFirst, {}, {}, 0, line);
  }
  static Step Send(std::vector<std::uint8_t> bytes, std::uint32_t line = 0) {
    return Make(Kind::kSend, std::move(bytes), {}, 0, line);
  }
  static Step Expect(std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> mask,
                     std::uint32_t line = 0) {
    return Make(Kind::kExpect, std::move(bytes), std::move(mask), 0, line);
  }
  static Step Wait(std::uint32_t ms, std::uint32_t line = 0) {
    return Make(Kind::kWait, {}, {}, ms, line);
  }
  static Step Repeat(std::uint32_t times, std::vector<Step> body, std::uint32_t line = 0) {
    Step step = Make(Kind::kRepeat, {}, {}, times, line);
    step.body = std::move(body);
    return step;
  }

 private:
  static Step Make(Kind kind, std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> mask,
                   std::uint32_t value, std::uint32_t line) {
    Step step;
    step.kind = kind;
    step.bytes = std::move(bytes);
    step.mask = std::move(mask);
    step.value = value;
    step.line = line;
    return step;
  }
};

struct TransferPlan {
  std::vector<Step> steps;
  std::string source;    // the script's name, for "file:line" in messages
  bool msbFirst = true;  // the stream mode the first transfer goes out with
  bool keepGoing = false;
  bool quiet = false;
};

struct PlanError {
  std::string message;  // without the "spixfer: " prefix
};

using PlanResult = std::variant<TransferPlan, PlanError>;

// The contents of the files the options name, read by the caller before
// any plan is made ("-" read from standard input).
struct InputFiles {
  std::string input;   // -i, binary
  std::string expect;  // --expect-file, binary
};

// The transfer mode's plan: one send (and its check), then repeat - 1 more,
// each after the interval.
PlanResult PlanTransfer(const Options& options, const InputFiles& files);

// The script mode's plan: every line checked before anything is planned.
PlanResult PlanScript(const Options& options, std::string_view scriptText,
                      std::string_view scriptName);

}  // namespace spixfer
