// BYTES as the command line and scripts write them: two hex digits per byte,
// blanks, tabs, commas or colons between bytes, XX*N for N copies of a byte,
// and "??" (in expectations only) for a byte that may be anything. Strict:
// anything else is refused with its position, nothing is filled in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spixfer {

// The most bytes one transfer moves, and the most one BYTES text may hold.
inline constexpr std::size_t kMaxTransferBytes = 4096;

struct BytesError {
  std::size_t byteNumber = 0;  // 1-based number of the byte being read
  std::size_t offset = 0;      // 0-based character offset of its text
  std::string message;         // e.g. "\"0G\" is not hex"
};

// values[k] is the byte; mask[k] is 0xFF, or 0x00 where "??" matches any byte.
struct ParsedBytes {
  std::vector<std::uint8_t> values;
  std::vector<std::uint8_t> mask;
  std::optional<BytesError> error;
};

enum class Wildcards { kRefused, kAllowed };

ParsedBytes ParseBytes(std::string_view text, Wildcards wildcards);

// "byte 3: \"0G\" is not hex"
std::string DescribeBytesError(const BytesError& error);

// The bytes as upper-case pairs with one blank between, no trailing blank.
std::string FormatBytesLine(std::span<const std::uint8_t> bytes);

}  // namespace spixfer
