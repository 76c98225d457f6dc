#include "fuzz/hexconv_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace reference {

std::uint8_t HexDigitValue(const std::u16string& c) {
  // Whole-text comparisons by character code; the empty text is below all.
  if (c.size() != 1) return 255;
  if (c >= u"0" && c <= u"9") return static_cast<std::uint8_t>(c[0] - u'0');
  if (c >= u"A" && c <= u"F") return static_cast<std::uint8_t>(c[0] - u'A' + 10);
  if (c >= u"a" && c <= u"f") return static_cast<std::uint8_t>(c[0] - u'a' + 10);
  return 255;
}

Number ParseHexCount(const std::u16string& s) {
  std::size_t first = 0;
  std::size_t end = s.size();
  while (first < end && s[first] == u' ') ++first;
  while (end > first && s[end - 1] == u' ') --end;
  const std::u16string t = s.substr(first, end - first);

  // Summed in double, as whole numbers; the sum may run to infinity.
  double result = 0;
  const std::size_t n = t.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t v = HexDigitValue(std::u16string(1, t[n - 1 - i]));
    if (v == 255) {
      result = 0;
    } else if (v != 0) {  // 0 * 16^i adds nothing (and would be 0 * inf)
      result = result + v * std::pow(16.0, static_cast<double>(i));
    }
  }
  // Anything above the signed 32-bit range reads as its largest value.
  const std::int32_t value = result > 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(result);
  return {value, t};
}

std::vector<std::uint8_t> ReadHexPairs(const std::u16string& s, std::vector<std::uint8_t> block,
                                       std::size_t spanSize, std::int32_t n) {
  std::vector<std::uint8_t> work(std::max<std::size_t>(4096, spanSize), 0);
  std::size_t j = 0;
  auto charAt = [&](std::int64_t pos1) {  // 1-based; past the end is empty
    return pos1 <= static_cast<std::int64_t>(s.size()) ? std::u16string(1, s[pos1 - 1])
                                                       : std::u16string();
  };
  // Pairs starting past the end yield nothing, so the walk stops there.
  for (std::int64_t i = 0; i <= 2 * std::int64_t{n} - 1 && i < std::int64_t(s.size()); i += 2) {
    const std::uint8_t a = HexDigitValue(charAt(i + 1));
    const std::uint8_t b = HexDigitValue(charAt(i + 2));
    if (a != 255 && b != 255) {
      if (j < work.size()) work[j] = static_cast<std::uint8_t>(a * 16 + b);
      ++j;
    }
  }
  for (std::int64_t k = 0; k <= std::int64_t{n} - 1 && k < std::int64_t(spanSize); ++k) {
    block[static_cast<std::size_t>(k)] = work[static_cast<std::size_t>(k)];
  }
  return block;
}

std::u16string FormatByte(std::uint8_t b) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(b));
  return {static_cast<char16_t>(text[0]), static_cast<char16_t>(text[1])};
}

}  // namespace reference
