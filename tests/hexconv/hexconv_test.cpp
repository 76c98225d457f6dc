/*
 * Tests for the hexconv text and byte conversions. HexDigitValue classifies one UTF-16 character,
 * ParseHexCount reads a hex count that saturates at the int32 maximum, and ReadHexPairs fills a
 * byte span from two-character pairs at fixed offsets. FormatByte, FormatCount and FormatBytes
 * write upper-case hex. Most tests are tables run under SCOPED_TRACE(Show(...)), so a failing row
 * names its input. The round-trip tests check that the formatters and the readers agree.
 */
#include "hexconv/hexconv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace {

using hexconv::FormatByte;
using hexconv::HexDigitValue;
using hexconv::ParseHexCount;
using hexconv::ReadHexPairs;

// Every case that overflows 32 bits must read as this value, not wrap to a negative or smaller
// count.
constexpr std::int32_t kMax = 0x7FFFFFFF;

// Readable trace of a UTF-16 text: ASCII as is, the rest as \uXXXX.
std::string Show(std::u16string_view s) {
  // Some cases are 100000 characters long, so a long text is reported only by its length to keep
  // the failure trace readable.
  if (s.size() > 40) return std::to_string(s.size()) + " chars";
  std::string out = "'";
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out + "'";
}

std::u16string Repeat(char16_t c, std::size_t n) { return std::u16string(n, c); }

// The rows probe the characters just outside each digit range ('/', ':', '@', '`'), full-width and
// other non-ASCII look-alikes, NUL and the empty view; each of these reads as 255.
TEST(HexCharValTest, ClassifiesByCharacterCode) {
  const struct {
    std::u16string_view c;
    std::uint8_t value;
  } cases[] = {
      {u"0", 0},        {u"9", 9},        {u"A", 10},       {u"F", 15},  {u"a", 10},
      {u"f", 15},       {u"G", 255},      {u"g", 255},      {u" ", 255}, {u"", 255},
      {u"/", 255},      {u":", 255},      {u"@", 255},      {u"`", 255}, {u"\uFF10", 255},
      {u"\uFF21", 255}, {u"\u0130", 255}, {u"\u0000", 255},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(Show(tc.c));
    EXPECT_EQ(HexDigitValue(tc.c), tc.value);
  }
}

TEST(HexStrToLngTest, ReadsTrimmedTextAndTrimsInPlace) {
  const struct {
    std::u16string text;
    std::int32_t value;
    std::u16string trimmed;
  } cases[] = {
      {u"", 0, u""},
      {u"    ", 0, u""},
      {u"10", 16, u"10"},
      {u"  1f  ", 31, u"1f"},
      {u"fF", 255, u"fF"},
      {u"G", 0, u"G"},
      // A non-digit drops what stands to its right; the left still counts.
      {u"1G2", 256, u"1G2"},
      {u"1 2", 256, u"1 2"},
      {u"12x", 0x120, u"12x"},
      {u"x123", 0, u"x123"},
      // Only U+0020 is trimmed; other white space is a non-digit.
      {u"\t1", 0, u"\t1"},
      {u"1\t ", 16, u"1\t"},
      {u" \u00A01", 0, u"\u00A01"},
      {u"\uFF11", 0, u"\uFF11"},
      {u"7FFFFFFF", kMax, u"7FFFFFFF"},
      {u"000000007fffffff", kMax, u"000000007fffffff"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(Show(tc.text));
    // A non-digit counts as zero and also zeroes everything to its right, but digits to its left
    // keep their positional weight: "1G2" has the 1 in the third place from the right, so it reads
    // as 0x100 = 256.
    EXPECT_EQ(ParseHexCount(tc.text), tc.value);
    EXPECT_EQ(ParseHexCount(tc.trimmed), tc.value) << "the trimmed text reads the same";
  }
}

// Saturation is decided on the digits that count; leading zeros never push a value over. "1"
// followed by 100000 zeros reads as kMax, while the same zeros followed by "1" read as 1.
TEST(HexStrToLngTest, SaturatesAboveInt32AndAcceptsAnyLength) {
  const std::u16string manyZeros = Repeat(u'0', 100000);
  const struct {
    std::u16string text;
    std::int32_t value;
  } cases[] = {
      {u"80000000", kMax},
      {u"FFFFFFFF", kMax},
      {u"100000000", kMax},
      {u"0000000080000000", kMax},
      {u"7FFFFFFF0", kMax},
      // Leading zeros weigh nothing, however far left they stand.
      {u"0000000000000000001", 1},
      {manyZeros + u"1", 1},
      {manyZeros + u"7FFFFFFF", kMax},
      {u"1" + manyZeros, kMax},
      // A non-digit left of a saturated part drops it; what is left of the
      // non-digit counts again with its full weight.
      {u"GFFFFFFFFF", 0},
      {manyZeros + u"GFFFFFFFFFFFF", 0},
      {u"1G" + Repeat(u'F', 12), kMax},
      {u"FFFFFFFFF G12", kMax},
      {u"00000000000 FFFFFFFFF", 0},
      {u"1" + manyZeros + u"G12", kMax},
      {u"FFFFFFFFF" + Repeat(u'G', 100000), kMax},
      {Repeat(u'F', 100000) + u"G", kMax},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(Show(tc.text));
    std::u16string s = tc.text;
    EXPECT_EQ(ParseHexCount(s), tc.value);
  }
}

// Runs ReadHexPairs on a span of spanSize bytes that sits inside a larger
// block pre-filled with 0xEE, and returns the whole block.
std::vector<std::uint8_t> Fill(std::u16string_view s, std::int32_t n, std::size_t spanSize,
                               std::size_t guard = 8) {
  // The guard bytes after the span keep 0xEE unless ReadHexPairs writes past the span's end.
  std::vector<std::uint8_t> block(spanSize + guard, 0xEE);
  ReadHexPairs(s, std::span<std::uint8_t>(block.data(), spanSize), n);
  return block;
}

TEST(HexStrToBufTest, ReadsPairsAtFixedOffsets) {
  constexpr std::uint8_t E = 0xEE;  // untouched
  const struct {
    std::u16string_view text;
    std::int32_t n;
    // Pairs are read at offsets 0, 2, 4 and so on. A pair that is not two hex digits is skipped,
    // and the next good pair fills the same byte. After n pairs have been looked at, the bytes
    // still unfilled up to n are zeroed. For " 0102" with n=2, the pairs " 0" and "10" are looked
    // at, " 0" is skipped, so the bytes are 0x10 then 0.
    std::vector<std::uint8_t> bytes;  // the first 6 of an 8-byte span
  } cases[] = {
      {u"0102A5FF", 4, {0x01, 0x02, 0xA5, 0xFF, E, E}},
      {u"aBcD", 2, {0xAB, 0xCD, E, E, E, E}},
      {u"01 02", 2, {0x01, 0x00, E, E, E, E}},
      {u"zz01", 2, {0x01, 0x00, E, E, E, E}},
      {u"123", 2, {0x12, 0x00, E, E, E, E}},
      {u"01", 3, {0x01, 0x00, 0x00, E, E, E}},
      {u"", 3, {0x00, 0x00, 0x00, E, E, E}},
      // Only the first n pairs are looked at, even when some are skipped.
      {u"0102030405", 2, {0x01, 0x02, E, E, E, E}},
      {u"zz0102", 2, {0x01, 0x00, E, E, E, E}},
      {u" 0102", 2, {0x10, 0x00, E, E, E, E}},
      {u"01 02 03 ", 3, {0x01, 0x00, 0x00, E, E, E}},
      {u"0\t0102", 3, {0x01, 0x02, 0x00, E, E, E}},
      {u"\uFF10\uFF101122", 3, {0x11, 0x22, 0x00, E, E, E}},
      {u"0102", 0, {E, E, E, E, E, E}},
      {u"0102", -1, {E, E, E, E, E, E}},
      {u"0102", std::numeric_limits<std::int32_t>::min(), {E, E, E, E, E, E}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(Show(tc.text) + " n=" + std::to_string(tc.n));
    const auto block = Fill(tc.text, tc.n, 8);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 6), tc.bytes);
    // The last two bytes of the eight-byte span and the eight guard bytes make ten. No case writes
    // more than four bytes, so all ten must still hold 0xEE.
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 6, block.end()),
              std::vector<std::uint8_t>(10, E));
  }
}

TEST(HexStrToBufTest, NeverWritesPastTheSpan) {
  const std::u16string longText = Repeat(u'A', 2 * 5000);
  const struct {
    std::u16string_view text;
    std::int32_t n;
    std::size_t span;
    // The number of bytes written is n capped at the span size: n=100 with a four-byte span writes
    // four.
    std::size_t written;  // bytes of the span written, from 0
  } cases[] = {
      {u"0102030405060708", 8, 4, 4},
      {u"01", 100, 4, 4},
      {u"01", std::numeric_limits<std::int32_t>::max(), 4096, 4096},
      {longText, 5000, 4096, 4096},
      {longText, std::numeric_limits<std::int32_t>::max(), 4096, 4096},
      {u"0102", 5, 0, 0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(Show(tc.text) + " n=" + std::to_string(tc.n) + " span=" + std::to_string(tc.span));
    const auto block = Fill(tc.text, tc.n, tc.span, 16);
    for (std::size_t k = tc.written; k < block.size(); ++k) {
      ASSERT_EQ(block[k], 0xEE) << "byte " << k;
    }
  }
  // What does land is still the pairs in order, then zeros.
  const auto block = Fill(u"0102030405060708", 8, 4);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 4),
            (std::vector<std::uint8_t>{1, 2, 3, 4}));
  const auto padded = Fill(u"01", std::numeric_limits<std::int32_t>::max(), 4096);
  EXPECT_EQ(padded[0], 0x01);
  // Only one pair is present, so the other 4095 bytes of the span are zero padding.
  EXPECT_EQ(std::count(padded.begin() + 1, padded.begin() + 4096, 0), 4095);
  const auto full = Fill(longText, 5000, 4096);
  // Each "AA" pair of the 'A' text becomes 0xAA, and the 5000 requested pairs are cut to the
  // 4096-byte span.
  EXPECT_EQ(std::count(full.begin(), full.begin() + 4096, 0xAA), 4096);
}

TEST(ByteToHexTest, TwoUpperCaseDigits) {
  const struct {
    std::uint8_t b;
    std::u16string_view text;
  } cases[] = {{0, u"00"}, {10, u"0A"}, {15, u"0F"}, {16, u"10"}, {0xAB, u"AB"}, {255, u"FF"}};
  for (const auto& tc : cases) {
    EXPECT_EQ(FormatByte(tc.b), tc.text) << int{tc.b};
  }
}

TEST(ByteToHexTest, ReadsBackAsTheSameByte) {
  for (int b = 0; b < 256; ++b) {
    const std::u16string text = FormatByte(static_cast<std::uint8_t>(b));
    std::uint8_t back[1] = {0xEE};
    // Passing n=1 shows that the text of any byte reads back as that byte.
    ReadHexPairs(text, back, 1);
    EXPECT_EQ(back[0], b) << Show(text);
    std::u16string copy = text;
    EXPECT_EQ(ParseHexCount(copy), b);
  }
}

TEST(FormatCountTest, UpperCaseWithoutLeadingZeros) {
  const struct {
    std::uint32_t value;
    std::u16string_view text;
  } cases[] = {{0, u"0"},
               {4, u"4"},
               {0xA, u"A"},
               {0x40, u"40"},
               {0x1000, u"1000"},
               {0x7FFFFFFF, u"7FFFFFFF"},
               {0xFFFFFFFF, u"FFFFFFFF"}};
  for (const auto& tc : cases) {
    EXPECT_EQ(hexconv::FormatCount(tc.value), tc.text) << tc.value;
    std::u16string back(tc.text);
    // Only values up to 0x7FFFFFFF can round-trip: ParseHexCount saturates, so "FFFFFFFF" reads
    // back as kMax.
    if (tc.value <= 0x7FFFFFFF) {
      EXPECT_EQ(ParseHexCount(back), static_cast<std::int32_t>(tc.value));
    }
  }
}

std::u16string Formatted(std::span<const std::uint8_t> bytes) {
  // The buffer is pre-filled with '#' so that any character FormatBytes leaves unwritten shows up
  // in the comparison.
  std::u16string text(3 * bytes.size(), u'#');
  hexconv::FormatBytes(bytes, text.data());
  return text;
}

TEST(FormatBytesTest, EachByteAsTwoDigitsAndABlank) {
  EXPECT_EQ(Formatted({}), u"");
  const std::uint8_t bytes[] = {0x00, 0x0A, 0xAB, 0xFF, 0x9F};
  EXPECT_EQ(Formatted(bytes), u"00 0A AB FF 9F ");
  // The buffer form writes exactly three characters a byte, nothing after.
  std::u16string out(3 * std::size(bytes) + 1, u'#');
  hexconv::FormatBytes(bytes, out.data());
  EXPECT_EQ(out, u"00 0A AB FF 9F #");
}

// The pairs of a shown result, blanks removed, read back as the same bytes.
TEST(FormatBytesTest, ReadsBackWithoutTheBlanks) {
  std::vector<std::uint8_t> bytes(256);
  // The bytes run from 255 down to 0, so every byte value appears once.
  for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<std::uint8_t>(255 - b);
  std::u16string text = Formatted(bytes);
  // With the blanks left in, the pairs would no longer start at even offsets. " 0" and similar
  // pairs would then be skipped and the bytes would shift.
  std::erase(text, u' ');
  std::vector<std::uint8_t> back(bytes.size(), 0xEE);
  ReadHexPairs(text, back, static_cast<std::int32_t>(back.size()));
  EXPECT_EQ(back, bytes);
}

// Valid pairs take the direct path until the first bad pair; later bytes
// must still close up behind it.
TEST(HexStrToBufTest, BadPairAfterARunOfGoodOnes) {
  const struct {
    std::u16string text;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {u"0102zz0304", {1, 2, 3, 4, 0}},         {u"01020304zz", {1, 2, 3, 4, 0}},
      {u"zz01020304", {1, 2, 3, 4, 0}},         {u"01 02030405", {1, 0x20, 0x30, 0x40, 0}},
      {u"0102\u0663\u066405", {1, 2, 5, 0, 0}},
  };
  // Tracing "01 02030405" gives the pairs "01", " 0", "20", "30", "40" and "5". The second pair is
  // skipped and the rest close up, which gives 1, 0x20, 0x30, 0x40. The incomplete "5" leaves the
  // fifth byte zero.
  for (const auto& tc : cases) {
    SCOPED_TRACE(Show(tc.text));
    std::vector<std::uint8_t> buf(5, 0xEE);
    ReadHexPairs(tc.text, buf, 5);
    EXPECT_EQ(buf, tc.bytes);
  }
}

}  // namespace
