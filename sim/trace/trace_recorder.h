// Records the simulated adapter's transfers into a VCD file (see vcd_writer.h).
// Not synchronised: SimLibrary holds the lock.
//
// The file is written through: each transfer reaches the file, whole, before
// the call returns, so a program killed between transfers leaves a trace
// that ends with its last completed transfer. A trace that cannot be written
// never affects a transfer; it stops, keeps what was complete, and its status
// tells why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include "sim/trace/bit_order.h"
#include "sim/trace/trace_status.h"
#include "sim/trace/vcd_writer.h"

namespace lyntosim {

class TraceRecorder {
 public:
  // sckHz 0 refuses every trace (kBadRate).
  explicit TraceRecorder(std::uint32_t sckHz) : sckHz_(sckHz) {}

  // Starts a new trace in file (made absolute), replacing the file's
  // contents and ending any trace being written.
  void Start(const std::filesystem::path& file);
  // Ends the trace being written; the file stays as it is.
  void Stop();

  // Ends the trace as failed (kWriteFailed), keeping the whole transfers:
  // for when a transfer cannot be recorded.
  void Abandon();

  bool Active() const { return file_ != nullptr; }
  // One call's bytes as the caller passed them in and got them back. Throws
  // nothing: a transfer that cannot be recorded ends the trace as failed.
  void Record(bool chipSelected, BitOrder order, std::span<const std::uint8_t> sent,
              std::span<const std::uint8_t> received);

  TraceStatus Status() const { return status_; }

 private:
  // Writes text_ out; false on failure.
  bool WriteOut();
  void RecordOrThrow(bool chipSelected, BitOrder order, std::span<const std::uint8_t> sent,
                     std::span<const std::uint8_t> received);

  std::uint32_t sckHz_;
  std::filesystem::path path_;
  std::unique_ptr<std::ofstream> file_;
  std::unique_ptr<VcdWriter> writer_;
  std::uint64_t completeSize_ = 0;  // bytes of the file up to the last whole transfer
  std::uint64_t writtenSize_ = 0;
  std::string text_;  // kept between transfers so its memory is reused
  TraceStatus status_;
};

}  // namespace lyntosim
