/*
 * Checks how byte text is read and written. ParseBytes turns hex text into values plus a mask,
 * with 0xFF for fixed bytes and 0 for wildcards. On error it gives back no values, only an error
 * holding the offset of the bad token, which DescribeBytesError turns into a message naming the
 * one-based byte number. FormatBytesLine goes the other way, writing upper-case pairs separated by
 * blanks.
 */
#include "app/xfer/byte_text.h"

#include <gtest/gtest.h>

namespace spixfer {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct GoodCase {
  const char* text;
  Bytes values;
};

class GoodBytes : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodBytes, AreRead) {
  // With wildcards refused, every byte read is fixed, so the mask is all 0xFF.
  const ParsedBytes parsed = ParseBytes(GetParam().text, Wildcards::kRefused);
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  EXPECT_EQ(parsed.values, GetParam().values);
  EXPECT_EQ(parsed.mask, Bytes(parsed.values.size(), 0xFF));
}

// Blanks, commas, colons and tabs separate bytes, hex digits may be in either case, and an
// unbroken run of digits splits into pairs. "*N" repeats the byte before it: "03 000000 00*3"
// gives one, three and three bytes, seven in all.
INSTANTIATE_TEST_SUITE_P(Forms, GoodBytes,
                         ::testing::Values(GoodCase{"9F 00 00 00", {0x9F, 0, 0, 0}},
                                           GoodCase{"9F000000", {0x9F, 0, 0, 0}},
                                           GoodCase{"9f,00", {0x9F, 0}},
                                           GoodCase{"aB:cD\tEf", {0xAB, 0xCD, 0xEF}},
                                           GoodCase{"  ,, 01  ", {0x01}}, GoodCase{"", {}},
                                           GoodCase{"03 000000 00*3", {0x03, 0, 0, 0, 0, 0, 0}},
                                           GoodCase{"A5*1 5A*2", {0xA5, 0x5A, 0x5A}}));

// Exactly kMaxTransferBytes is accepted; one byte more is refused at byte 4097, and the values
// read so far are discarded.
TEST(ParseBytes, RepeatsUpToTheTransferLimit) {
  EXPECT_EQ(ParseBytes("00*4096", Wildcards::kRefused).values.size(), kMaxTransferBytes);
  const ParsedBytes over = ParseBytes("00*4096 01", Wildcards::kRefused);
  ASSERT_TRUE(over.error);
  EXPECT_EQ(DescribeBytesError(*over.error),
            "byte 4097: more than 4096 bytes, the most one transfer moves");
  EXPECT_TRUE(over.values.empty());
}

struct BadCase {
  const char* text;
  std::size_t offset;
  const char* description;
};

class BadBytes : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadBytes, AreRefusedWithTheirPosition) {
  const ParsedBytes parsed = ParseBytes(GetParam().text, Wildcards::kRefused);
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(DescribeBytesError(*parsed.error), GetParam().description);
  EXPECT_EQ(parsed.error->offset, GetParam().offset);
  EXPECT_TRUE(parsed.values.empty());
}

// The offset is the character index where the bad token starts, not the byte number. A lone digit
// is reported as half a byte, and an overlong repeat count is shortened when the message quotes
// the token.
INSTANTIATE_TEST_SUITE_P(
    Forms, BadBytes,
    ::testing::Values(
        BadCase{"0G", 0, R"(byte 1: "0G" is not hex)"},
        BadCase{"9F 0G", 3, R"(byte 2: "0G" is not hex)"},
        BadCase{"9F 00 0G 00", 6, R"(byte 3: "0G" is not hex)"},
        BadCase{"9F 00 00 G0", 9, R"(byte 4: "G0" is not hex)"},
        BadCase{"9F0", 2, R"(byte 2: "0" is half a byte (two hex digits per byte))"},
        BadCase{"9F 0 00", 3, R"(byte 2: "0" is half a byte (two hex digits per byte))"},
        BadCase{"0x9F", 0, R"(byte 1: "0x9F" is not hex)"},
        BadCase{"00*0", 0, R"(byte 1: "00*0": the repeat count after * must be 1 to 4096)"},
        BadCase{"01 00*5000", 3,
                R"(byte 2: "00*5000": the repeat count after * must be 1 to 4096)"},
        BadCase{"00*", 0, R"(byte 1: "00*": the repeat count after * must be 1 to 4096)"},
        BadCase{"00*2x", 0, R"(byte 1: "00*2x": the repeat count after * must be 1 to 4096)"},
        BadCase{"00*99999999999", 0,
                R"(byte 1: "00*999999999": the repeat count after * must be 1 to 4096)"},
        BadCase{"9F ??", 3,
                R"(byte 2: "??" (any byte) belongs in an expectation, not in bytes to send)"},
        BadCase{"9F é", 3, "byte 2: \"é\" is not hex"}));

TEST(ParseBytes, WildcardsMatchAnyByteInExpectations) {
  const ParsedBytes parsed = ParseBytes("EF ?? 14 ??*2", Wildcards::kAllowed);
  ASSERT_FALSE(parsed.error);
  EXPECT_EQ(parsed.mask, (Bytes{0xFF, 0, 0xFF, 0, 0}));
  EXPECT_EQ(parsed.values[0], 0xEF);
  // "?" alone or mixed with a digit is neither hex nor a wildcard.
  EXPECT_TRUE(ParseBytes("?F", Wildcards::kAllowed).error);
  EXPECT_TRUE(ParseBytes("?", Wildcards::kAllowed).error);
}

TEST(FormatBytesLine, UpperCasePairsWithoutATrailingBlank) {
  // Lower-case input prints upper case, and 4096 bytes give 3 × 4096 − 1 characters.
  EXPECT_EQ(FormatBytesLine(Bytes{0x9F, 0xef, 0x00}), "9F EF 00");
  EXPECT_EQ(FormatBytesLine(Bytes{}), "");
  const std::string full = FormatBytesLine(Bytes(kMaxTransferBytes, 0xA5));
  EXPECT_EQ(full.size(), 3 * kMaxTransferBytes - 1);
  EXPECT_EQ(full.substr(full.size() - 5), "A5 A5");
}

}  // namespace
}  // namespace spixfer
