// Transfers through spixfer.exe against the stand-in: what comes back, the
// expectation check, repeats, binary files and pipes, and a flash script
// whose wire trace sigrok-cli reads afterwards (see decode_flash_trace.sh).
#include <gtest/gtest.h>

#include "tests/console/xfer_folder.h"

namespace spidemo::e2e {
namespace {

// Builds a folder with spixfer.exe, the simulated library and the target passed in
// LYNTOX_SIM_TARGET. It throws instead of returning empty, so a folder that cannot be prepared
// fails the calling test with the reason.
XferFolder Folder(std::wstring_view target) {
  std::string error;
  auto folder = XferFolder::Create(XferLibrary::kSimulated, &error);
  if (!folder) throw std::runtime_error(error);
  folder->Set(L"LYNTOX_SIM_TARGET", std::wstring(target));
  return std::move(*folder);
}

// One command line and what it must produce. name becomes the test's name through the lambda
// below, so it must keep to letters, digits and underscores.
struct Exchange {
  const char* name;
  const wchar_t* target;
  const wchar_t* arguments;
  DWORD exitCode;
  const char* out;
  const char* err;
};

class ExchangeTest : public ::testing::TestWithParam<Exchange> {};

TEST_P(ExchangeTest, PrintsWhatCameBack) {
  const XferRun run = Folder(GetParam().target).Run(GetParam().arguments);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  EXPECT_EQ(run.out, GetParam().out);
  EXPECT_EQ(run.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExchangeTest,
    ::testing::Values(
        Exchange{"JedecId", L"flash", L"9F 00 00 00", 0, "FF EF 40 14\r\n", ""},
        Exchange{"SplitAndPacked", L"flash", L"9f0000 00", 0, "FF EF 40 14\r\n", ""},
        Exchange{"CountSendsTheFirst", L"flash", L"-n 2 9F 00 00 00", 0, "FF EF\r\n", ""},
        Exchange{"ExpectationMet", L"flash", L"-x \"?? EF 40 14\" 9F 00 00 00", 0,
                 "FF EF 40 14\r\n", ""},
        Exchange{"WildcardsOnly", L"flash", L"-x ??*4 9F 00 00 00", 0, "FF EF 40 14\r\n", ""},
        Exchange{"ExpectationMissed", L"flash", L"-x \"?? EF 40 15\" 9F 00 00 00", 4,
                 "FF EF 40 14\r\n",
                 "spixfer: mismatch at offset 3: expected 15, received 14 (1 of 4 bytes "
                 "differ)\r\n"},
        Exchange{"FirstOfSeveralDifferences", L"flash", L"--expect=00*4 9F 00 00 00", 4,
                 "FF EF 40 14\r\n",
                 "spixfer: mismatch at offset 0: expected 00, received FF (4 of 4 bytes "
                 "differ)\r\n"},
        Exchange{"LeastSignificantBitFirst", L"flash", L"-l F9 00 00 00", 0, "FF F7 02 28\r\n", ""},
        Exchange{"LoopbackLineEndsStayBytes", L"loopback", L"0D 0A 1A 00", 0, "0D 0A 1A 00\r\n",
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// -q empties standard output, and 25 repeats of sixteen bytes give the 400 bytes. The last check
// proves one line, since the first CR LF is the one ending the text.
TEST(RepeatTest, QuietRunEndsWithOneSummaryLine) {
  const XferRun run = Folder(L"loopback").Run(L"-q -r 25 --interval 1 -x A5*16 A5*16");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("spixfer: 25 transfers, 400 bytes, per transfer min "))
      << run.err;
  EXPECT_TRUE(run.err.ends_with(" us, 0 mismatches\r\n")) << run.err;
  EXPECT_EQ(run.err.find("\r\n"), run.err.size() - 2) << "one line";
}

TEST(RepeatTest, KeepGoingCountsEveryMismatch) {
  // With --keep-going all three repeats run, though each single FF fails the expectation 00.
  const XferRun run = Folder(L"flash").Run(L"-r 3 --keep-going -x 00 9F");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 4u);
  EXPECT_EQ(run.out, "FF\r\nFF\r\nFF\r\n");
  EXPECT_TRUE(run.err.ends_with(" us, 3 mismatches\r\n")) << run.err;
}

// 4096 bytes holding every byte value, line ends and Ctrl+Z among them.
std::string EveryByte() {
  std::string bytes;
  // Within each block of 256 the value is 7 times the position plus the block number, modulo 256.
  // 7 is odd, so each block holds every value once: k = 1 gives 7, k = 256 gives 1.
  for (int k = 0; k < 4096; ++k) bytes.push_back(static_cast<char>((k * 7 + k / 256) & 0xFF));
  return bytes;
}

TEST(BinaryTest, StandardInputToStandardOutputUnchanged) {
  const std::string bytes = EveryByte();
  const XferRun run = Folder(L"loopback").Run(L"-i - -o -", bytes);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.out.size(), bytes.size());
  // Compared inside EXPECT_TRUE so a failure prints the message, not two 4096-byte strings.
  EXPECT_TRUE(run.out == bytes) << "the bytes came back changed";
}

TEST(BinaryTest, FileToFileUnchangedAndCheckedAgainstAFile) {
  XferFolder folder = Folder(L"loopback");
  const std::string bytes = EveryByte();
  ASSERT_TRUE(folder.WriteFile(L"in.bin", bytes));
  ASSERT_TRUE(folder.WriteFile(L"out.bin", "old contents, longer than nothing"));
  const XferRun run = folder.Run(L"-i in.bin -o out.bin --expect-file in.bin");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(folder.ReadFile(L"out.bin") == bytes) << "out.bin differs from in.bin";
}

TEST(BinaryTest, OutputFileKeptWhenNothingWasSent) {
  XferFolder folder = Folder(L"loopback");
  ASSERT_TRUE(folder.WriteFile(L"out.bin", "keep me"));
  const XferRun run = folder.Run(L"-o out.bin -n 3 00 00");
  // Two data bytes for -n 3, and the token 0G, both exit 1 without rewriting an existing output
  // file or creating a new one.
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(folder.ReadFile(L"out.bin"), "keep me");
  EXPECT_EQ(folder.Run(L"-o new.bin 0G").exitCode, 1u);
  EXPECT_FALSE(folder.ReadFile(L"new.bin").has_value()) << "a file made for nothing";
}

// Write enable, page program, status poll, read back: the flash's own
// busy time passes in the wait before the poll.
constexpr char kFlashScript[] =
    "# program four bytes at 0x012300 and read them back\r\n"
    "send 06              # write enable\r\n"
    "send 05 00\r\n"
    "expect ?? 02         # WEL set\r\n"
    "send 02 012300 DE AD BE EF\r\n"
    "wait 20\r\n"
    "repeat 3\r\n"
    "  send 05 00\r\n"
    "  expect ?? 00       # neither busy nor write-enabled\r\n"
    "end\r\n"
    "send 03 012300 00*6\r\n"
    "expect ?? ?? ?? ?? DE AD BE EF FF FF\r\n";

TEST(ScriptTest, FlashProgramAndReadBackLeavesATraceForSigrok) {
  XferFolder folder = Folder(L"flash");
  // Traces go beside the built programs, outside the scratch folder, so the decode script finds
  // them. An existing directory is fine since the result is ignored. The old trace is deleted so
  // the last check sees only this run's file.
  const std::wstring traces = ProgramFolder() + L"\\console-traces";
  CreateDirectoryW(traces.c_str(), nullptr);
  const std::wstring trace = traces + L"\\flash-script.vcd";
  DeleteFileW(trace.c_str());
  folder.Set(L"LYNTOX_SIM_TRACE", trace);
  ASSERT_TRUE(folder.WriteFile(L"flash.txt", kFlashScript));
  const XferRun run = folder.Run(L"--script flash.txt");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out,
            "FF\r\nFF 02\r\nFF FF FF FF FF FF FF FF\r\nFF 00\r\nFF 00\r\nFF 00\r\n"
            "FF FF FF FF DE AD BE EF FF FF\r\n");
  // 7 transfers: write enable, status read, program, three status reads in the repeat, and read
  // back. Their bytes are 1 + 2 + 8 + 3 × 2 + 10 = 27.
  EXPECT_TRUE(run.err.starts_with("spixfer: 7 transfers, 27 bytes")) << run.err;
  EXPECT_TRUE(ReadWholeFile(trace).has_value()) << "no trace written";
}

TEST(ScriptTest, StopsAtTheFirstMismatchOrKeepsGoing) {
  XferFolder folder = Folder(L"flash");
  ASSERT_TRUE(folder.WriteFile(L"id.txt",
                               "send 9F 00 00 00\nexpect ?? EF 40 15\nsend 9F 00\nexpect ?? EE\n"));
  const XferRun stopped = folder.Run(L"--script id.txt");
  EXPECT_EQ(stopped.exitCode, 4u);
  EXPECT_EQ(stopped.out, "FF EF 40 14\r\n");
  EXPECT_EQ(stopped.err,
            "spixfer: id.txt:2: mismatch at offset 3: expected 15, received 14 (1 of 4 bytes "
            "differ)\r\n");
  const XferRun all = folder.Run(L"--script - --keep-going", *folder.ReadFile(L"id.txt"));
  EXPECT_EQ(all.exitCode, 4u);
  EXPECT_EQ(all.out, "FF EF 40 14\r\nFF EF\r\n");
  EXPECT_TRUE(all.err.starts_with("spixfer: standard input:2: mismatch at offset 3")) << all.err;
  EXPECT_NE(all.err.find("spixfer: standard input:4: mismatch at offset 1"), std::string::npos);
  EXPECT_TRUE(all.err.ends_with(" us, 2 mismatches\r\n")) << all.err;
}

TEST(StatusTest, NamesTheLibraryAndOpensTheAdapter) {
  XferFolder folder = Folder(L"flash");
  const XferRun run = folder.Run(L"--status");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  std::string path;
  for (wchar_t c : folder.File(L"LYNTOX.DLL")) path.push_back(static_cast<char>(c));
  EXPECT_EQ(run.out, "library: " + path + "\r\nadapter 0: opened and closed again\r\n");
}

}  // namespace
}  // namespace spidemo::e2e
