// Carries a transfer plan out against the adapter: the stream mode before
// each transfer (as the window sets it), the transfer, the checks, the waits,
// and at the end the summary. Everything it touches is behind two small
// interfaces, so it runs the same against the library and in tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/xfer/transfer_plan.h"

namespace spixfer {

// The open adapter, as the runner sees it.
class AdapterPort {
 public:
  virtual ~AdapterPort() = default;
  // false: the library refused.
  virtual bool SetStream(bool msbFirst) = 0;
  virtual bool Transfer(std::span<std::uint8_t> inOut) = 0;
  // Waits ms milliseconds; false when interrupted (Ctrl+C) in the meantime.
  virtual bool Wait(std::uint32_t ms) = 0;
  virtual bool Interrupted() = 0;
  virtual double NowMicroseconds() = 0;
};

// Where results and diagnostics go.
class RunOutput {
 public:
  virtual ~RunOutput() = default;
  // The bytes one transfer received.
  virtual void Received(std::span<const std::uint8_t> bytes) = 0;
  // One diagnostic line, without "spixfer: " and without the line end.
  virtual void Diagnostic(std::string_view line) = 0;
};

struct RunResult {
  int exitStatus = 0;
  std::uint64_t transfers = 0;
  std::uint64_t bytes = 0;
  std::uint64_t mismatches = 0;
};

RunResult RunPlan(const TransferPlan& plan, AdapterPort& port, RunOutput& output);

// "mismatch at offset 2: expected 40, received 41 (3 of 4 bytes differ)",
// or nullopt when received matches; where the expectation is longer than
// what was received, the missing bytes count as differing.
std::optional<std::string> CompareExpected(std::span<const std::uint8_t> received,
                                           std::span<const std::uint8_t> expected,
                                           std::span<const std::uint8_t> mask);

}  // namespace spixfer
