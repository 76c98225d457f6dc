// The wire trace of transfers made through the real window: spidemo.exe runs
// with LYNTOX_SIM_TRACE set, a user types and presses "Read\Write", and each
// test leaves its trace with what it expects in it in build/win32/e2e-traces.
// e2e_trace_decode (decode_traces.sh) then reads the traces with sigrok-cli,
// which runs natively, not under wine.
//
// An .expect file: a "bitorder msb-first|lsb-first" line, then per
// chip-select frame in order a "mosi <bytes>" and a "miso <bytes>" line,
// bytes as upper-case hex pairs separated by blanks.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/app_session.h"

namespace spidemo::e2e {
namespace {

struct Frame {
  std::string mosi;
  std::string miso;
};

std::wstring TraceFolder() { return ProgramFolder() + L"\\e2e-traces"; }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// "01 02 " as the data box shows it, to "01 02".
std::string Trimmed(const std::wstring& shown) {
  std::string text = Narrow(shown);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class TraceTest : public AppTest {
 protected:
  static void SetUpTestSuite() { CreateDirectoryW(TraceFolder().c_str(), nullptr); }

  // The trace file for this test, removed if an earlier run left it.
  std::wstring TraceFile() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    base_ = TraceFolder() + L"\\" + std::wstring(name.begin(), name.end());
    DeleteFileW((base_ + L".vcd").c_str());
    DeleteFileW((base_ + L".expect").c_str());
    return base_ + L".vcd";
  }

  void WriteExpectation(BitOrder order, const std::vector<Frame>& frames) {
    std::string text = "bitorder ";
    text += order == BitOrder::kMsbFirst ? "msb-first\n" : "lsb-first\n";
    for (const Frame& f : frames) text += "mosi " + f.mosi + "\nmiso " + f.miso + "\n";
    FILE* file = _wfopen((base_ + L".expect").c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
  }

  void ExpectTraceHolds(std::uint32_t transfers) {
    std::string line = "trace: writing ";
    line += Narrow(base_) + ".vcd (";
    line += std::to_string(transfers);
    line += " transfers, SCK 2000000 Hz)";
    const ToolRun run = App().Sim(L"status");
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }

  void Walkthrough(BitOrder order, const wchar_t* shown) {
    ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Set(L"LYNTOX_SIM_TRACE", TraceFile())));
    ASSERT_TRUE(App().ChooseBitOrder(order));
    ASSERT_NO_FATAL_FAILURE(Transfer(L"4", L"9F000000", L"4", shown));
    ExpectTraceHolds(1);
    ASSERT_TRUE(App().Close().has_value());
    WriteExpectation(order, {{"9F 00 00 00", Trimmed(shown)}});
  }

  std::wstring base_;
};

// The README's walkthrough: count 4, data 9F000000, "Read\Write".
TEST_F(TraceTest, WalkthroughMsbFirst) {
  ASSERT_NO_FATAL_FAILURE(Walkthrough(BitOrder::kMsbFirst, L"FF EF 40 14 "));
}

// Least significant bit first the flash sees F9 and answers nothing.
TEST_F(TraceTest, WalkthroughLsbFirst) {
  ASSERT_NO_FATAL_FAILURE(Walkthrough(BitOrder::kLsbFirst, L"FF FF FF FF "));
}

TEST_F(TraceTest, Loopback4096Bytes) {
  const std::wstring file = TraceFile();
  ASSERT_NO_FATAL_FAILURE(
      Start(LaunchOptions().Target(L"loopback").Set(L"LYNTOX_SIM_TRACE", file)));
  std::wstring typed, shown;
  std::string frame;
  wchar_t pair[4];
  for (int i = 0; i < 4096; ++i) {
    swprintf(pair, 4, L"%02X", (i * 37 + i / 256) & 0xFF);
    typed += pair;
    shown += pair;
    shown += L' ';
  }
  ASSERT_NO_FATAL_FAILURE(Transfer(L"1000", typed, L"1000", shown));
  ExpectTraceHolds(1);
  ASSERT_TRUE(App().Close().has_value());
  WriteExpectation(BitOrder::kMsbFirst, {{Trimmed(shown), Trimmed(shown)}});
}

// Killed outright after two transfers: nothing is closed or flushed at exit,
// and the trace still holds both.
TEST_F(TraceTest, KilledProgramLeavesItsCompletedTransfers) {
  const std::wstring file = TraceFile();
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Set(L"LYNTOX_SIM_TRACE", file)));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"2", L"0500", L"2", L"FF 00 "));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"4", L"9F000000", L"4", L"FF EF 40 14 "));
  ExpectTraceHolds(2);
  ASSERT_TRUE(TerminateProcess(App().Process().Handle(), 9));
  ASSERT_TRUE(App().Process().WaitForExit(kLivenessTimeoutMs).has_value());
  WriteExpectation(BitOrder::kMsbFirst, {{"05 00", "FF 00"}, {"9F 00 00 00", "FF EF 40 14"}});
}

}  // namespace
}  // namespace spidemo::e2e
