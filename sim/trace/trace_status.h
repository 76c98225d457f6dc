// How a wire trace is going: for lyntosim's status report.
#pragma once

#include <cstdint>
#include <string>

namespace lyntosim {

enum class TraceError : std::uint32_t {
  kNone = 0,
  kCannotCreate = 1,  // the file could not be created or opened for writing
  kWriteFailed = 2,   // writing stopped part-way, e.g. the disk is full
  kBadRate = 3,       // the SCK rate setting was refused: no trace can be written
};
inline constexpr std::uint32_t kTraceErrorLast = 3;

struct TraceStatus {
  bool active = false;          // transfers are being recorded
  std::u16string path;          // the file being written, or the last one tried
  std::uint32_t transfers = 0;  // complete transfers in that file
  std::uint32_t sckHz = 0;      // the nominal rate its timing shows; 0: refused
  TraceError error = TraceError::kNone;
};

}  // namespace lyntosim
