#include "app/xfer/byte_text.h"

#include <algorithm>
#include <array>

#include "hexconv/hexconv.h"

namespace spixfer {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ':'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The token quoted in a message: up to the next separator, at most 12 characters.
std::string Quoted(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && !IsSeparator(text[end]) && end - at < 12) ++end;
  std::string quoted(1, '"');
  quoted.append(text.substr(at, end - at));
  quoted.push_back('"');
  return quoted;
}

}  // namespace

ParsedBytes ParseBytes(std::string_view text, Wildcards wildcards) {
  ParsedBytes out;
  // Two characters per byte at least: one allocation for the usual text.
  const std::size_t expected = std::min(text.size() / 2, kMaxTransferBytes);
  out.values.reserve(expected);
  out.mask.reserve(expected);
  // Records the 1-based number of the byte being parsed and the token's offset, and empties both
  // vectors so a failed parse carries no partial bytes.
  const auto fail = [&](std::size_t at, std::string message) {
    out.error = BytesError{out.values.size() + 1, at, std::move(message)};
    out.values.clear();
    out.mask.clear();
    return std::move(out);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    // A token is whole when a second non-separator character follows; pairs need no separator
    // between them, so "A501" reads as A5 then 01.
    const bool whole = i + 1 < text.size() && !IsSeparator(text[i + 1]);
    std::uint8_t value = 0;
    std::uint8_t mask = 0xFF;
    if (whole && text[i] == '?' && text[i + 1] == '?') {
      if (wildcards == Wildcards::kRefused) {
        return fail(start, "\"??\" (any byte) belongs in an expectation, not in bytes to send");
      }
      // Mask 0 marks the byte as any byte; its value stays 0.
      mask = 0;
    } else {
      const int high = HexValue(text[i]);
      const int low = whole ? HexValue(text[i + 1]) : 0;
      // Hex is checked before completeness, so a lone "G" is reported as not hex rather than as
      // half a byte.
      if (high < 0 || low < 0) return fail(start, Quoted(text, start) + " is not hex");
      if (!whole) {
        return fail(start, Quoted(text, start) + " is half a byte (two hex digits per byte)");
      }
      value = static_cast<std::uint8_t>(high << 4 | low);
    }
    i += 2;
    std::size_t copies = 1;
    if (i < text.size() && text[i] == '*') {
      ++i;
      std::size_t digits = 0;
      copies = 0;
      // At most six digits are read; a seventh leaves ends false, so a count such as "01*1234567"
      // fails.
      while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 6) {
        copies = copies * 10 + static_cast<std::size_t>(text[i] - '0');
        ++i;
        ++digits;
      }
      const bool ends = i == text.size() || IsSeparator(text[i]);
      // E.g. "A5*3" gives three A5 bytes, while "A5*" with no digits, "A5*0" and "A5*3x" all fail.
      if (digits == 0 || !ends || copies < 1 || copies > kMaxTransferBytes) {
        return fail(start, Quoted(text, start) + ": the repeat count after * must be 1 to " +
                               std::to_string(kMaxTransferBytes));
      }
    }
    // The limit covers the whole text, repeats included, and is checked before anything is
    // appended.
    if (out.values.size() + copies > kMaxTransferBytes) {
      std::string message = "more than ";
      message += std::to_string(kMaxTransferBytes);
      message += " bytes, the most one transfer moves";
      return fail(start, std::move(message));
    }
    if (copies == 1) {
      out.values.push_back(value);
      out.mask.push_back(mask);
    } else {
      out.values.insert(out.values.end(), copies, value);
      out.mask.insert(out.mask.end(), copies, mask);
    }
  }
  return out;
}

std::string DescribeBytesError(const BytesError& error) {
  return "byte " + std::to_string(error.byteNumber) + ": " + error.message;
}

std::string FormatBytesLine(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  // Each chunk of up to kMaxTransferBytes is formatted into this one buffer at three units per
  // byte, so input of any length needs no larger array.
  std::array<char16_t, 3 * kMaxTransferBytes> wide;
  std::string line;
  line.reserve(3 * bytes.size() + 2);  // room for a line end after it too
  for (std::size_t at = 0; at < bytes.size(); at += kMaxTransferBytes) {
    const auto chunk = bytes.subspan(at, std::min(kMaxTransferBytes, bytes.size() - at));
    hexconv::FormatBytes(chunk, wide.data());
    // Hex digits and blanks only: each UTF-16 unit is one ASCII character.
    for (std::size_t k = 0; k < 3 * chunk.size(); ++k) line.push_back(static_cast<char>(wide[k]));
  }
  // bytes is non-empty here, so there is always a trailing blank to remove.
  line.pop_back();  // the blank after the last pair
  return line;
}

}  // namespace spixfer
