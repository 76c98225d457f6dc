// A plain model of the hex conversions, written straight from their rules
// and kept deliberately naive, for the fuzzer to compare against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace reference {

std::uint8_t HexDigitValue(const std::u16string& c);

struct Number {
  std::int32_t value;
  std::u16string trimmed;
};
Number ParseHexCount(const std::u16string& s);

// The whole block after ReadHexPairs(s, block[0..spanSize), n), given its
// contents before.
std::vector<std::uint8_t> ReadHexPairs(const std::u16string& s, std::vector<std::uint8_t> block,
                                       std::size_t spanSize, std::int32_t n);

std::u16string FormatByte(std::uint8_t b);

}  // namespace reference
