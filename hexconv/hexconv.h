// Hex text conversions used by the SPI command: hex digit value, hex text to
// a 32-bit count, hex pairs to bytes, and a byte to two upper-case digits.
// Texts are UTF-16, as Win32 edit boxes hold them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hexconv {

// Value 0..15 of a one-character text, or 255 when it is not a hex digit
// (the empty text included).
std::uint8_t HexCharVal(std::u16string_view c);

// Trims blanks (U+0020) from both ends of s in place, then reads it as hex.
std::int32_t HexStrToLng(std::u16string& s);

// Fills buf[0..n) from the first n pairs of s; never writes past buf.
void HexStrToBuf(std::u16string_view s, std::span<std::uint8_t> buf, std::int32_t n);

// Two upper-case hex digits.
std::u16string ByteToHex(std::uint8_t b);

}  // namespace hexconv
