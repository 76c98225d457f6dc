/*
 * Tests PlanScript, which turns script text into a TransferPlan or a PlanError. One test reads a
 * script that uses every kind of step, nesting and comments, and checks the resulting step tree. A
 * parameterised suite checks the exact message for each kind of refused script, with file, line
 * and 1-based column. A last test checks the nesting limit.
 */
#include <gtest/gtest.h>

#include "app/xfer/transfer_plan.h"

namespace spixfer {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = Step::Kind;

// Every script is named flash.txt, the name that opens each error message.
PlanResult Plan(std::string_view text) { return PlanScript({}, text, "flash.txt"); }

TEST(PlanScript, ReadsEveryStepWithNestingAndComments) {
  // The text opens with a byte order mark and a CRLF line end. LSB in capitals is read as lsb.
  const auto result = Plan(
      "\xEF\xBB\xBF# program a page, then check it\r\n"
      "LSB\n"
      "msb   # back\n"
      "send 06\n"
      "send 02 000000 A5*4\n"
      "wait 20\n"
      "repeat 3\n"
      "  repeat 2\n"
      "    send 05 00\n"
      "    expect ?? 00\n"
      "  end\n"
      "end\n"
      "\n"
      "send 03 000000 00*4\n"
      "expect ?? ?? ?? ?? A5*4");
  // On failure the parser's message is printed, showing why the script was refused.
  ASSERT_TRUE(std::holds_alternative<TransferPlan>(result)) << std::get<PlanError>(result).message;
  const auto& steps = std::get<TransferPlan>(result).steps;
  // Nested steps live in the body of their repeat, so the top level holds eight: lsb, msb, two
  // sends, wait, repeat, send and expect.
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0].kind, Kind::kLsbFirst);
  EXPECT_EQ(steps[1].kind, Kind::kMsbFirst);
  // 000000 is one token giving three zero bytes, and A5*4 gives A5 four times.
  EXPECT_EQ(steps[3].bytes, (Bytes{0x02, 0, 0, 0, 0xA5, 0xA5, 0xA5, 0xA5}));
  EXPECT_EQ(steps[3].line, 5u);
  EXPECT_EQ(steps[4].value, 20u);
  const Step& outer = steps[5];
  ASSERT_EQ(outer.kind, Kind::kRepeat);
  EXPECT_EQ(outer.value, 3u);
  ASSERT_EQ(outer.body.size(), 1u);
  EXPECT_EQ(outer.body[0].value, 2u);
  ASSERT_EQ(outer.body[0].body.size(), 2u);
  EXPECT_EQ(outer.body[0].body[1].mask, (Bytes{0, 0xFF}));
  EXPECT_EQ(steps[7].line, 15u);
  EXPECT_EQ(std::get<TransferPlan>(result).source, "flash.txt");
}

struct BadScript {
  const char* name;
  const char* text;
  const char* message;
};

class RefusedScript : public ::testing::TestWithParam<BadScript> {};

// Columns count from 1, and a tab counts as one column, as BadHexIndented's column 12 shows.
TEST_P(RefusedScript, NamesFileLineAndColumn) {
  const auto result = Plan(GetParam().text);
  ASSERT_TRUE(std::holds_alternative<PlanError>(result));
  EXPECT_EQ(std::get<PlanError>(result).message, GetParam().message);
}

// Where no token is at fault, the column points just past the step text: column 8 for a send
// before its comment, column 5 for a bare wait. Scripts without any send are refused with the file
// name alone. An unclosed repeat names the line of the repeat left open, here the outer one, since
// the single end closes the inner.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedScript,
    ::testing::Values(
        BadScript{"BadHexOnLastLine", "send 06\nsend 03 00 00 0G",
                  R"(flash.txt:2:15: byte 4: "0G" is not hex)"},
        BadScript{"BadHexIndented", "send 06\n\t  send 9F 0",
                  R"(flash.txt:2:12: byte 2: "0" is half a byte (two hex digits per byte))"},
        BadScript{
            "UnknownStep", "send 06\n  sned 06",
            R"(flash.txt:2:3: unknown step "sned" (valid: msb, lsb, send, expect, wait, repeat, end))"},
        BadScript{"SendWithoutBytes", "send   # nothing", "flash.txt:1:8: send needs BYTES"},
        BadScript{
            "WildcardSent", "send ??",
            R"(flash.txt:1:6: byte 1: "??" (any byte) belongs in an expectation, not in bytes to send)"},
        BadScript{"ExpectFirst", "expect 00\nsend 00",
                  "flash.txt:1:1: expect before any send: it checks the last send"},
        BadScript{"ExpectLonger", "send 9F 00\nexpect EF 40 14",
                  "flash.txt:2:8: expect holds 3 bytes but the send before it moves 2"},
        BadScript{"WaitTooLong", "send 00\nwait 3600001",
                  R"(flash.txt:2:6: wait takes a whole number from 0 to 3600000, not "3600001")"},
        BadScript{"WaitWithoutTime", "send 00\nwait",
                  "flash.txt:2:5: wait takes a whole number from 0 to 3600000"},
        BadScript{"RepeatZero", "repeat 0\nsend 00\nend",
                  R"(flash.txt:1:8: repeat takes a whole number from 1 to 1000000, not "0")"},
        BadScript{"UnclosedRepeat", "send 00\nrepeat 2\nrepeat 2\nsend 00\nend",
                  "flash.txt:2:1: repeat without its end"},
        BadScript{"StrayEnd", "send 00\nend", "flash.txt:2:1: end without a repeat"},
        BadScript{"ModeWithArgument", "msb first\nsend 00",
                  "flash.txt:1:5: msb takes nothing after it"},
        BadScript{"NoSend", "# only a comment\nwait 1\n", "flash.txt: no send in the script"},
        BadScript{"Empty", "", "flash.txt: no send in the script"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlanScript, RefusesNestingBeyondItsDepth) {
  std::string text;
  for (int k = 0; k < 65; ++k) text += "repeat 1\n";
  text += "send 00\n";
  for (int k = 0; k < 65; ++k) text += "end\n";
  const auto result = Plan(text);
  ASSERT_TRUE(std::holds_alternative<PlanError>(result));
  EXPECT_EQ(std::get<PlanError>(result).message, "flash.txt:65:1: repeat nested deeper than 64");
}

}  // namespace
}  // namespace spixfer
