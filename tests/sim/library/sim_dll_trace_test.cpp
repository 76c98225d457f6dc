// The wire trace of the built LYNTOX.DLL: started from the environment or by
// lyntosim.exe, with Windows paths. What the trace decodes to is checked
// natively with sigrok-cli (trace_decode_test).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sim/library/dll_harness.h"
#include "unicode/utf16_text.h"

namespace {

namespace fs = std::filesystem;
using lyntosim::Command;
using lyntosim::TraceError;
using simtest::Api;
using simtest::Control;
using simtest::RunLyntosim;

// Goes through the path's UTF-16 form so that names outside ASCII, as in the test file names,
// compare byte for byte with the tool's UTF-8 output.
std::string Utf8(const fs::path& path) { return unicode::Utf16ToUtf8(path.u16string()); }

// Reads the whole file in binary mode; a file that is missing or cannot be opened gives an empty
// string, so a later find on it fails rather than throws.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One 4-byte full-duplex transfer: the buffer is sent and overwritten in place with what came
// back, so this succeeds only if the call succeeds and the reply matches those four bytes exactly.
// Each call is one transfer in an active trace, which the tests count on (two calls give "2
// transfers").
bool StreamJedecId() {
  std::vector<std::uint8_t> io = {0x9F, 0, 0, 0};
  return lyntox::Succeeded(Api().LYNTO_StreamSPI4(0, lyntox::kChipSelect, 4, io.data())) &&
         io == std::vector<std::uint8_t>{0xFF, 0xEF, 0x40, 0x14};
}

// Gives nullopt when the variable is unset or empty (n is 0) and when its value needs 1024 or more
// characters, because GetEnvironmentVariableW then returns the size it needs instead of the length
// copied.
std::optional<std::wstring> Environment(const wchar_t* name) {
  wchar_t buffer[1024] = {};
  const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
  if (n == 0 || n >= 1024) return std::nullopt;
  return std::wstring(buffer, n);
}

class DllTrace : public testing::Test {
 protected:
  // The folder name carries the process id, so separate test processes never share a folder;
  // remove_all first clears what an earlier run left. The ASSERT stops the test if channel 0
  // cannot be opened.
  void SetUp() override {
    simtest::Reset();
    dir_ =
        fs::temp_directory_path() / ("lyntosim-dll-trace-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_FALSE(lyntox::OpenFailed(Api().LYNTO_OpenDevice(0)));
  }
  void TearDown() override {
    Control(lyntosim::ControlRequest{Command::kTrace});
    simtest::Reset();
    // The error_code overload keeps a folder that cannot be removed from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// The file is written while transfers happen: after two streams the status already counts 2, and
// the file on disk already has its header and the CS0 wire. After trace off, a further transfer
// must leave the file unchanged.
TEST_F(DllTrace, LyntosimStartsReportsAndStopsATrace) {
  // A name outside ASCII, to check that the wide path reaches the tool and comes back intact in
  // its UTF-8 report.
  const fs::path file = dir_ / L"\u8F68\u8FF9.vcd";
  simtest::ToolRun run = RunLyntosim(L"trace \"" + file.wstring() + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("Recording transfers.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("trace: writing " + Utf8(file) + " (0 transfers, SCK 2000000 Hz)\n"),
            std::string::npos)
      << run.output;

  ASSERT_TRUE(StreamJedecId());
  ASSERT_TRUE(StreamJedecId());
  run = RunLyntosim(L"status");
  EXPECT_NE(run.output.find("(2 transfers, SCK"), std::string::npos) << run.output;
  const std::string written = Contents(file);
  // rfind with position 0 matches only at the start, so the file must begin with "$version".
  EXPECT_EQ(written.rfind("$version", 0), 0u);
  EXPECT_NE(written.find("$var wire 1 c CS0 $end"), std::string::npos);

  run = RunLyntosim(L"trace off");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("Trace stopped.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("trace: off (" + Utf8(file) + " holds 2 transfers)"), std::string::npos)
      << run.output;
  ASSERT_TRUE(StreamJedecId());
  // written was captured while the trace was on; equality proves nothing was appended after off.
  EXPECT_EQ(Contents(file), written) << "recorded after trace off";
}

// The library runs in another process, with a current folder of its own: a
// relative name is the tool's, made full before it is sent.
TEST_F(DllTrace, RelativeNameIsTheToolsFolder) {
  // The working folder is restored right after the tool runs, before any assertion can end the
  // test, so later tests do not run inside a folder that TearDown removes.
  wchar_t before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  const simtest::ToolRun run = RunLyntosim(L"trace rel.vcd");
  SetCurrentDirectoryW(before);
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  ASSERT_TRUE(StreamJedecId());
  EXPECT_TRUE(fs::exists(dir_ / "rel.vcd"));
  const lyntosim::TraceStatus trace = Control(Command::kStatus).status.trace;
  // The status holds the full path in the tool's folder, and exactly one transfer: the one
  // streamed after the trace started.
  EXPECT_EQ(fs::path(trace.path), dir_ / "rel.vcd");
  EXPECT_EQ(trace.transfers, 1u);
}

TEST_F(DllTrace, UnwritableFileIsReportedAndTransfersGoOn) {
  // The parent folder "missing" is never created, so the file cannot be made: the tool exits with
  // 3 and names the file, and the device still works.
  const fs::path file = dir_ / "missing" / "t.vcd";
  const simtest::ToolRun run = RunLyntosim(L"trace \"" + file.wstring() + L"\"");
  EXPECT_EQ(run.exitCode, 3u) << run.output;
  EXPECT_NE(run.output.find("The trace could not be started.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("trace: not written: cannot create " + Utf8(file)), std::string::npos)
      << run.output;
  EXPECT_TRUE(StreamJedecId());
}

// Several programs on one channel: `trace FILE` reaches each, and each
// records its own transfers in FILE with its process id before the extension,
// named on its own status block's trace line.
TEST_F(DllTrace, SeveralProgramsEachTraceIntoTheirOwnFile) {
  simtest::HolderProcess other;
  ASSERT_TRUE(other.Started());
  // Both this process and the holder must be registered before the trace command, so that it
  // reaches each of them.
  ASSERT_EQ(simtest::WaitForHolders(2).size(), 2u);
  const fs::path file = dir_ / L"\u8F68.vcd";
  // Builds the per-program name: the stem, a dot, the process id, then ".vcd".
  const auto own = [&](DWORD processId) {
    return dir_ / (L"\u8F68." + std::to_wstring(processId) + L".vcd");
  };

  simtest::ToolRun run = RunLyntosim(L"trace \"" + file.wstring() + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  // A position of 0 means the message is the very first line of the output.
  EXPECT_EQ(run.output.find("Recording transfers, each program in a file of its own.\n"), 0u)
      << run.output;
  for (DWORD id : {GetCurrentProcessId(), other.ProcessId()}) {
    // The block of id, up to the next one: its trace line names its own file.
    const std::size_t block = run.output.find("process: " + std::to_string(id) + "\n");
    ASSERT_NE(block, std::string::npos) << run.output;
    // line is the first "trace: " after the block start. The writing text must match at that same
    // position, which ties the line to this block and not to a later one.
    const std::size_t line = run.output.find("trace: ", block);
    EXPECT_EQ(run.output.find("trace: writing " + Utf8(own(id)) + " (0 transfers", block), line)
        << run.output;
    EXPECT_NE(Contents(own(id)).find("$enddefinitions"), std::string::npos);
  }
  // With several programs, the plain name given to the command is never created.
  EXPECT_FALSE(fs::exists(file)) << "written by two programs at once";

  ASSERT_TRUE(StreamJedecId());
  run = RunLyntosim(L"trace off");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  // There are exactly two off lines, one for each program. This process streamed once and the
  // holder never did, hence 1 and 0 transfers.
  EXPECT_EQ(simtest::Occurrences(run.output, "trace: off ("), 2u) << run.output;
  EXPECT_NE(
      run.output.find("trace: off (" + Utf8(own(GetCurrentProcessId())) + " holds 1 transfers)"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("trace: off (" + Utf8(own(other.ProcessId())) + " holds 0 transfers)"),
            std::string::npos)
      << run.output;
  other.Finish();
}

// One program that cannot trace (its rate setting is refused) fails the
// command with exit status 3; the others record all the same.
TEST_F(DllTrace, SeveralProgramsOneRefusesExitsWith3) {
  // Declared outside the scope so they outlive the environment setting and the holder. The holder
  // is started while the rate variable is "fast", so it refuses; this process's trace is still
  // checked as active before the scope ends.
  simtest::ToolRun run;
  DWORD otherId = 0;
  {
    simtest::ScopedEnvironment refusedRate(L"LYNTOX_SIM_TRACE_SCK_HZ", L"fast");
    simtest::HolderProcess other;
    ASSERT_TRUE(other.Started());
    otherId = other.ProcessId();
    ASSERT_EQ(simtest::WaitForHolders(2).size(), 2u);
    run = RunLyntosim(L"trace \"" + (dir_ / "t.vcd").wstring() + L"\"");
    EXPECT_TRUE(Control(Command::kStatus).status.trace.active);
  }
  EXPECT_EQ(run.exitCode, 3u) << run.output;
  EXPECT_EQ(run.output.find("The trace could not be started in every program; see their trace "
                            "lines.\n"),
            0u)
      << run.output;
  const std::size_t otherBlock = run.output.find("process: " + std::to_string(otherId) + "\n");
  ASSERT_NE(otherBlock, std::string::npos) << run.output;
  // This is the same first-trace-line-in-block check, here requiring the holder's refusal to name
  // the rate variable.
  EXPECT_EQ(run.output.find("trace: ", otherBlock),
            run.output.find("trace: not possible: LYNTOX_SIM_TRACE_SCK_HZ", otherBlock))
      << run.output;
}

// Started by LYNTOX_SIM_TRACE (a relative name with characters outside
// ASCII, see CMakeLists.txt): the first transfer is already recorded.
TEST(TraceFromEnvironment, RecordsFromTheFirstCall) {
  const auto file = Environment(L"LYNTOX_SIM_TRACE");
  // The test does not use the fixture and runs only under the environment setup described above;
  // otherwise it is skipped.
  if (!file || Environment(L"LYNTOX_SIM_TRACE_SCK_HZ")) {
    GTEST_SKIP() << "needs LYNTOX_SIM_TRACE and no LYNTOX_SIM_TRACE_SCK_HZ";
  }
  ASSERT_FALSE(lyntox::OpenFailed(Api().LYNTO_OpenDevice(0)));
  ASSERT_TRUE(StreamJedecId());
  const lyntosim::TraceStatus trace = Control(Command::kStatus).status.trace;
  EXPECT_TRUE(trace.active);
  EXPECT_EQ(trace.transfers, 1u);
  // The relative name from the environment is compared after being made absolute against this
  // process's current folder.
  EXPECT_EQ(fs::path(trace.path), fs::absolute(*file));
  EXPECT_NE(Contents(*file).find("$enddefinitions"), std::string::npos);
}

TEST(TraceFromEnvironment, RefusedRateWritesNoTraceButTransfersWork) {
  const auto file = Environment(L"LYNTOX_SIM_TRACE");
  // Comparing the optional with the literal is also unequal when the variable is unset, so the
  // test runs only when it is exactly "fast".
  if (!file || Environment(L"LYNTOX_SIM_TRACE_SCK_HZ") != L"fast") {
    GTEST_SKIP() << "needs LYNTOX_SIM_TRACE and LYNTOX_SIM_TRACE_SCK_HZ=fast";
  }
  ASSERT_FALSE(lyntox::OpenFailed(Api().LYNTO_OpenDevice(0)));
  EXPECT_TRUE(StreamJedecId());
  // A refused rate creates no file, yet the transfer itself still succeeds.
  EXPECT_FALSE(fs::exists(*file));
  const simtest::ToolRun run = RunLyntosim(L"status");
  EXPECT_NE(run.output.find("trace: not possible: LYNTOX_SIM_TRACE_SCK_HZ"), std::string::npos)
      << run.output;
}

}  // namespace
