// Texts the benchmarks feed in: n bytes as hex pairs, as a user would paste.
#pragma once

#include <cstddef>
#include <string>

namespace spidemo::bench {

inline std::u16string HexPairs(std::size_t n) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string s;
  s.reserve(2 * n);
  for (std::size_t k = 0; k < n; ++k) {
    const auto b = static_cast<unsigned>((k * 37 + 11) & 0xFF);
    s += kDigits[b >> 4];
    s += kDigits[b & 0x0F];
  }
  return s;
}

}  // namespace spidemo::bench
