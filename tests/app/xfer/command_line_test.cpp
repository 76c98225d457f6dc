/*
 * Checks ParseCommandLine, which returns either Options or a UsageError with a message for the
 * user, and ParseNumber, which reads a number within given bounds. The tests cover short and long
 * spellings, values attached or given separately, the modes and the ways they exclude each other,
 * and the exact text of each refusal.
 */
#include "app/xfer/command_line.h"

#include <gtest/gtest.h>

namespace spixfer {
namespace {

using Args = std::vector<std::string>;

// A usage error is reported as a test failure and default Options are returned, so the checks that
// follow fail on defaults instead of throwing on a bad variant access.
Options Parsed(const Args& args) {
  const CommandLine line = ParseCommandLine(args);
  if (const auto* error = std::get_if<UsageError>(&line)) {
    ADD_FAILURE() << error->message;
    return {};
  }
  return std::get<Options>(line);
}

// "0x10" is read as 16, "--repeat=5" carries its value after the equals sign, and the two loose
// arguments are joined with one blank into the bytes text.
TEST(ParseCommandLine, ReadsEveryOptionInEachSpelling) {
  const Options o = Parsed({"-n", "0x10", "-l", "-d", "1", "-o", "out.bin", "-x", "EF ??",
                            "--repeat=5", "--interval", "20", "-q", "--keep-going", "9F", "00*15"});
  EXPECT_EQ(o.mode, Mode::kTransfer);
  EXPECT_EQ(o.count, 16u);
  EXPECT_TRUE(o.lsbFirst);
  EXPECT_EQ(o.device, 1u);
  EXPECT_EQ(o.outputFile, "out.bin");
  EXPECT_EQ(o.expectText, "EF ??");
  EXPECT_EQ(o.repeat, 5u);
  EXPECT_EQ(o.intervalMs, 20u);
  EXPECT_TRUE(o.quiet);
  EXPECT_TRUE(o.keepGoing);
  EXPECT_EQ(o.bytesText, "9F 00*15");

  EXPECT_EQ(Parsed({"-n4", "-r3", "9F"}).count, 4u);
  EXPECT_FALSE(Parsed({"-l", "-m", "9F"}).lsbFirst);  // the last one given counts
  // A lone "-" is kept as the file name, which counts as reading standard input in the last
  // refusal below.
  EXPECT_EQ(Parsed({"-i", "-", "-n", "3"}).inputFile, "-");
  // After "--" the next argument is bytes text even where it could pass for an option.
  EXPECT_EQ(Parsed({"--", "9F"}).bytesText, "9F");
  EXPECT_EQ(Parsed({"--script", "steps.txt", "-l"}).mode, Mode::kScript);
  EXPECT_EQ(Parsed({"--watch", "--for", "3"}).watchSeconds, 3u);
  EXPECT_EQ(Parsed({"--status", "-d", "0"}).mode, Mode::kStatus);
  // --help wins over a combination that would be refused.
  EXPECT_EQ(Parsed({"-r", "2", "--script", "s", "-h"}).mode, Mode::kHelp);
}

struct RefusedCase {
  Args args;
  const char* message;
};

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, SaysWhatIsValid) {
  const CommandLine line = ParseCommandLine(GetParam().args);
  ASSERT_TRUE(std::holds_alternative<UsageError>(line));
  EXPECT_EQ(std::get<UsageError>(line).message, GetParam().message);
}

// The ranges in the messages: count 1 to 4096, so 0x1001 (4097) is too many; repeat 1 to 1000000;
// device 0 to 255. Script, watch and status modes each refuse options that belong to other modes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLine,
    ::testing::Values(
        RefusedCase{{"--frobnicate", "9F"},
                    "unknown option --frobnicate (spixfer --help lists them)"},
        RefusedCase{{"-z"}, "unknown option -z (spixfer --help lists them)"},
        RefusedCase{{"9F", "-n"}, "-n needs a value"},
        RefusedCase{{"-q5", "9F"}, "-q takes no value; give each option on its own"},
        RefusedCase{{"--quiet=yes", "9F"}, "--quiet takes no value"},
        RefusedCase{{"-n", "5000", "9F"},
                    "--count 5000 is above the limit of 4096 bytes per transfer"},
        RefusedCase{{"-n", "0x1001", "9F"},
                    "--count 0x1001 is above the limit of 4096 bytes per transfer"},
        RefusedCase{
            {"-n", "0", "9F"},
            "--count takes a number of bytes from 1 to 4096 (decimal or 0x-hex), not \"0\""},
        RefusedCase{
            {"-n", "four", "9F"},
            "--count takes a number of bytes from 1 to 4096 (decimal or 0x-hex), not \"four\""},
        RefusedCase{
            {"-r", "0", "9F"},
            "--repeat takes a whole number from 1 to 1000000 (decimal or 0x-hex), not \"0\""},
        RefusedCase{{"-d", "-1", "9F"},
                    "--device takes a whole number from 0 to 255 (decimal or 0x-hex), not \"-1\""},
        RefusedCase{{}, "nothing to send: give BYTES, -i FILE or --script FILE (--help)"},
        RefusedCase{{"-i", "a.bin", "9F"},
                    "give the bytes to send either as BYTES or with -i FILE, not both"},
        RefusedCase{{"-x", "9F", "--expect-file", "e.bin", "9F"},
                    "give the expectation either with --expect or with --expect-file, not both"},
        RefusedCase{{"--script", "a.txt", "--watch"},
                    "--script, --watch and --status are each a mode of their own: give one"},
        RefusedCase{{"--script", "a.txt", "-r", "2"},
                    "with --script the steps come from the script: BYTES, -i, -n, -x, "
                    "--expect-file, -r, --interval and --for do not apply"},
        RefusedCase{{"--watch", "-q"}, "--watch takes only -d/--device and --for"},
        RefusedCase{{"--status", "--for", "2"}, "--for goes with --watch"},
        RefusedCase{{"9F", "--for", "2"}, "--for goes with --watch"},
        RefusedCase{{"-i", "-", "--expect-file", "-"},
                    "only one of -i, --script and --expect-file can read standard input"}));

// Accepts decimal or 0x/0X hex with digits in either case, within inclusive bounds. It refuses an
// empty text, a bare "0x", exponents, signs, leading blanks, values beyond 32 bits and anything
// outside the bounds.
TEST(ParseNumber, DecimalOrHexWithinItsRange) {
  EXPECT_EQ(ParseNumber("4096", 1, 4096), 4096u);
  EXPECT_EQ(ParseNumber("0x1000", 1, 4096), 4096u);
  EXPECT_EQ(ParseNumber("0XfF", 0, 255), 255u);
  EXPECT_EQ(ParseNumber("4294967295", 0, 0xFFFFFFFF), 0xFFFFFFFFu);
  for (const char* bad : {"", "0x", "1e3", "+1", " 1", "12345678901", "0x100000000", "4097"}) {
    EXPECT_EQ(ParseNumber(bad, 1, 4096), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace spixfer
