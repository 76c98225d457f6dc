// Hex text conversions, both ways: hex digit value, hex text to a 32-bit
// count, hex pairs to bytes; and back: a count to hex, bytes to "XX " text.
// Texts are UTF-16, as Win32 edit boxes hold them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hexconv {

// Value 0..15 of a one-character text, or 255 when it is not a hex digit
// (the empty text included).
std::uint8_t HexDigitValue(std::u16string_view c);

// s without the blanks (U+0020) at either end, read as hex.
std::int32_t ParseHexCount(std::u16string_view s);

// Fills buf[0..n) from the first n pairs of s; never writes past buf.
void ReadHexPairs(std::u16string_view s, std::span<std::uint8_t> buf, std::int32_t n);

// Two upper-case hex digits.
std::u16string FormatByte(std::uint8_t b);

// Upper-case hex without leading zeros; 0 is "0".
std::u16string FormatCount(std::uint32_t value);

// Each byte as two upper-case hex digits and a blank: 3 * bytes.size()
// characters written to out, which must have room for them.
void FormatBytes(std::span<const std::uint8_t> bytes, char16_t* out);

}  // namespace hexconv
