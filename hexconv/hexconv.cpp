#include "hexconv/hexconv.h"

#include <algorithm>
#include <cstddef>

namespace hexconv {
namespace {

constexpr char16_t kBlank = u' ';
constexpr std::uint8_t kNotHex = 255;
constexpr std::int64_t kMaxCount = 0x7FFFFFFF;
// 16^8 alone is beyond kMaxCount, so a nonzero digit there saturates.
constexpr std::size_t kDigitsInRange = 8;

std::uint8_t DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return static_cast<std::uint8_t>(c - u'0');
  if (c >= u'A' && c <= u'F') return static_cast<std::uint8_t>(c - u'A' + 10);
  if (c >= u'a' && c <= u'f') return static_cast<std::uint8_t>(c - u'a' + 10);
  return kNotHex;
}

}  // namespace

std::uint8_t HexCharVal(std::u16string_view c) {
  // Only a one-character text can be a digit; callers never pass longer ones.
  return c.size() == 1 ? DigitValue(c[0]) : kNotHex;
}

std::int32_t HexStrToLng(std::u16string& s) {
  const std::size_t last = s.find_last_not_of(kBlank);
  if (last == std::u16string::npos) {
    s.clear();
    return 0;
  }
  s.erase(last + 1);
  s.erase(0, s.find_first_not_of(kBlank));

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

void HexStrToBuf(std::u16string_view s, std::span<std::uint8_t> buf, std::int32_t n) {
  if (n <= 0) return;
  const auto wanted = static_cast<std::size_t>(n);
  const std::size_t count = std::min(wanted, buf.size());
  // Pair p sits at offset 2p whatever came before it; a pair cut by the end of
  // the text, or with a non-digit in it, yields no byte and its place goes to
  // the next pair that does.
  const std::size_t pairs = std::min(wanted, s.size() / 2);
  std::size_t j = 0;
  for (std::size_t p = 0; p < pairs && j < count; ++p) {
    const std::uint8_t hi = DigitValue(s[2 * p]);
    const std::uint8_t lo = DigitValue(s[2 * p + 1]);
    if (hi != kNotHex && lo != kNotHex) buf[j++] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  std::fill(buf.begin() + static_cast<std::ptrdiff_t>(j),
            buf.begin() + static_cast<std::ptrdiff_t>(count), std::uint8_t{0});
}

std::u16string ByteToHex(std::uint8_t b) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

}  // namespace hexconv
