/*
 * Tests PlanTransfer, which turns command-line Options and the contents of any input and expect
 * files into a TransferPlan or a PlanError. Two tests check the shape of successful plans, and a
 * parameterised suite checks the exact message for each refused combination. In the InputFiles
 * given, the first string is the input file's contents and the second the expect file's.
 */
#include "app/xfer/transfer_plan.h"

#include <gtest/gtest.h>

namespace spixfer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Options with only the BYTES text set; everything else keeps its defaults.
Options Transfer(std::string bytes) {
  Options o;
  o.bytesText = std::move(bytes);
  return o;
}

std::string ErrorOf(const PlanResult& result) {
  const auto* error = std::get_if<PlanError>(&result);
  // A successful plan yields "<planned>", so a case that should have been refused fails with
  // readable text.
  return error ? error->message : "<planned>";
}

TEST(PlanTransfer, OneSendThenTheRepeatsAfterTheInterval) {
  Options o = Transfer("9F 00 00 00");
  o.expectText = "EF ?? 14";
  o.repeat = 3;
  o.intervalMs = 20;
  o.lsbFirst = true;
  // lsbFirst clears msbFirst. A repeat of 3 becomes one send and expect, then a repeat step of 2
  // whose body is wait, send, expect, so the interval falls only between transfers.
  const auto plan = std::get<TransferPlan>(PlanTransfer(o, {}));
  EXPECT_FALSE(plan.msbFirst);
  ASSERT_EQ(plan.steps.size(), 3u);
  EXPECT_EQ(plan.steps[0].bytes, (Bytes{0x9F, 0, 0, 0}));
  EXPECT_EQ(plan.steps[1].kind, Step::Kind::kExpect);
  EXPECT_EQ(plan.steps[1].mask, (Bytes{0xFF, 0, 0xFF}));
  const Step& again = plan.steps[2];
  EXPECT_EQ(again.kind, Step::Kind::kRepeat);
  EXPECT_EQ(again.value, 2u);
  ASSERT_EQ(again.body.size(), 3u);
  EXPECT_EQ(again.body[0].kind, Step::Kind::kWait);
  EXPECT_EQ(again.body[0].value, 20u);
}

TEST(PlanTransfer, CountSendsTheFirstBytesOfTextOrFile) {
  Options o = Transfer("01 02 03");
  // --count 2 applied to 01 02 03 sends 01 02.
  o.count = 2;
  EXPECT_EQ(std::get<TransferPlan>(PlanTransfer(o, {})).steps[0].bytes, (Bytes{1, 2}));
  Options file;
  file.inputFile = "big.bin";
  file.count = 4096;
  // Uncounted, 5000 bytes would exceed the 4096 limit that FileAboveLimit hits. A count of 4096
  // takes the first 4096 bytes and is accepted.
  const auto plan = PlanTransfer(file, {std::string(5000, '\x5A'), ""});
  EXPECT_EQ(std::get<TransferPlan>(plan).steps[0].bytes, Bytes(4096, 0x5A));
}

struct RefusedCase {
  const char* name;
  Options options;
  InputFiles files;
  const char* message;
};

// Copies the options, applies the change and returns the copy, so each case is built in one
// expression.
Options With(Options o, auto change) {
  change(o);
  return o;
}

class RefusedPlan : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPlan, SaysWhy) {
  EXPECT_EQ(ErrorOf(PlanTransfer(GetParam().options, GetParam().files)), GetParam().message);
}

// Count messages use the singular for one byte, and an empty file named - is reported as standard
// input. Errors in the expectation text get the --expect: prefix before the byte number. An expect
// file that is empty, or longer than the transfer, is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPlan,
    ::testing::Values(
        RefusedCase{"BadHex", Transfer("9F 00 0G"), {}, R"(byte 3: "0G" is not hex)"},
        RefusedCase{"OnlySeparators", Transfer(", :"), {}, "no bytes to send in the BYTES given"},
        RefusedCase{"CountAboveData",
                    With(Transfer("9F 00"), [](Options& o) { o.count = 3; }),
                    {},
                    "--count 3 is more than the 2 bytes given (nothing is padded)"},
        RefusedCase{"CountAboveOneByte",
                    With(Transfer("9F"), [](Options& o) { o.count = 2; }),
                    {},
                    "--count 2 is more than the 1 byte given (nothing is padded)"},
        RefusedCase{"EmptyFile",
                    With({}, [](Options& o) { o.inputFile = "e.bin"; }),
                    {},
                    "e.bin is empty: nothing to send"},
        RefusedCase{"EmptyStdin",
                    With({}, [](Options& o) { o.inputFile = "-"; }),
                    {},
                    "standard input is empty: nothing to send"},
        RefusedCase{"FileAboveLimit",
                    With({}, [](Options& o) { o.inputFile = "b.bin"; }),
                    {std::string(4097, '\0'), ""},
                    "b.bin holds 4097 bytes, above the limit of 4096 per transfer (-n N sends "
                    "the first N)"},
        RefusedCase{"BadExpectation",
                    With(Transfer("9F 00"), [](Options& o) { o.expectText = "EF ?"; }),
                    {},
                    R"(--expect: byte 2: "?" is not hex)"},
        RefusedCase{"ExpectationLonger",
                    With(Transfer("9F 00"), [](Options& o) { o.expectText = "00 00 00"; }),
                    {},
                    "--expect holds 3 bytes but the transfer moves 2"},
        RefusedCase{"ExpectFileLonger",
                    With(Transfer("9F"), [](Options& o) { o.expectFile = "x.bin"; }),
                    {"", "ab"},
                    "--expect-file x.bin holds 2 bytes but the transfer moves 1"},
        RefusedCase{"ExpectFileEmpty",
                    With(Transfer("9F"), [](Options& o) { o.expectFile = "x.bin"; }),
                    {},
                    "--expect-file x.bin is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace spixfer
