#include "hexconv/hexconv.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace hexconv {
namespace {

constexpr char16_t kBlank = u' ';
constexpr std::uint8_t kNotHex = 255;
constexpr std::int64_t kMaxCount = 0x7FFFFFFF;
// 16^8 alone is beyond kMaxCount, so a nonzero digit there saturates.
constexpr std::size_t kDigitsInRange = 8;
constexpr char16_t kUpperDigits[] = u"0123456789ABCDEF";

// Digit values of the ASCII range; every other code is kNotHex.
constexpr std::array<std::uint8_t, 128> kDigitValues = [] {
  std::array<std::uint8_t, 128> t{};
  t.fill(kNotHex);
  for (int d = 0; d < 10; ++d) t[static_cast<std::size_t>('0' + d)] = static_cast<std::uint8_t>(d);
  for (int d = 0; d < 6; ++d) {
    t[static_cast<std::size_t>('A' + d)] = static_cast<std::uint8_t>(10 + d);
    t[static_cast<std::size_t>('a' + d)] = static_cast<std::uint8_t>(10 + d);
  }
  return t;
}();

std::uint8_t DigitValue(char16_t c) { return c < kDigitValues.size() ? kDigitValues[c] : kNotHex; }

// Both digits valid: no bit above the low four is set in either value.
bool BothDigits(std::uint8_t hi, std::uint8_t lo) { return ((hi | lo) & 0xF0) == 0; }

}  // namespace

std::uint8_t HexDigitValue(std::u16string_view c) {
  // Only a one-character text can be a digit; callers never pass longer ones.
  return c.size() == 1 ? DigitValue(c[0]) : kNotHex;
}

std::int32_t ParseHexCount(std::u16string_view s) {
  const std::size_t last = s.find_last_not_of(kBlank);
  if (last == std::u16string_view::npos) return 0;
  s = s.substr(0, last + 1);
  s.remove_prefix(s.find_first_not_of(kBlank));

  // Walk from the last character, weight 16^i. A non-digit drops what its right
  // side added. The exact sum is kept, capped at kMaxCount: the terms are never
  // negative, so capping at each step gives the cap of the final sum.
  std::int64_t result = 0;
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t v = DigitValue(s[n - 1 - i]);
    if (v == kNotHex) {
      result = 0;
    } else if (v != 0) {
      result = i >= kDigitsInRange ? kMaxCount
                                   : std::min(result + (std::int64_t{v} << (4 * i)), kMaxCount);
    }
  }
  return static_cast<std::int32_t>(result);
}

void ReadHexPairs(std::u16string_view s, std::span<std::uint8_t> buf, std::int32_t n) {
  if (n <= 0) return;
  const auto wanted = static_cast<std::size_t>(n);
  const std::size_t count = std::min(wanted, buf.size());
  // Pair p sits at offset 2p whatever came before it; a pair cut by the end of
  // the text, or with a non-digit in it, yields no byte and its place goes to
  // the next pair that does.
  const std::size_t pairs = std::min(wanted, s.size() / 2);
  const char16_t* text = s.data();
  std::uint8_t* out = buf.data();

  // Fast path while every pair is valid: pair p is byte p.
  const std::size_t direct = std::min(pairs, count);
  std::size_t p = 0;
  for (; p < direct; ++p) {
    const std::uint8_t hi = DigitValue(text[2 * p]);
    const std::uint8_t lo = DigitValue(text[2 * p + 1]);
    if (!BothDigits(hi, lo)) break;
    out[p] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  // From the first bad pair on, bytes move up to close the gaps.
  std::size_t j = p;
  for (; p < pairs && j < count; ++p) {
    const std::uint8_t hi = DigitValue(text[2 * p]);
    const std::uint8_t lo = DigitValue(text[2 * p + 1]);
    if (BothDigits(hi, lo)) out[j++] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  std::fill(out + j, out + count, std::uint8_t{0});
}

std::u16string FormatByte(std::uint8_t b) { return {kUpperDigits[b >> 4], kUpperDigits[b & 0x0F]}; }

std::u16string FormatCount(std::uint32_t value) {
  char16_t digits[8];
  char16_t* first = std::end(digits);
  do {
    *--first = kUpperDigits[value & 0x0F];
    value >>= 4;
  } while (value != 0);
  return std::u16string(first, std::end(digits));
}

void FormatBytes(std::span<const std::uint8_t> bytes, char16_t* out) {
  for (const std::uint8_t b : bytes) {
    out[0] = kUpperDigits[b >> 4];
    out[1] = kUpperDigits[b & 0x0F];
    out[2] = kBlank;
    out += 3;
  }
}

}  // namespace hexconv
