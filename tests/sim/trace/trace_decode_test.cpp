// The simulated adapter's wire trace read back by sigrok-cli's SPI decoder:
// the bytes it decodes must be the bytes the caller sent and got back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/model/sim_library.h"
#include "tests/sim/trace/sigrok_spi.h"

namespace lyntosim {
namespace {

namespace fs = std::filesystem;
using simtest::DecodeSpi;
using simtest::SpiDecode;
using simtest::SpiDecodeOptions;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// These are the values given to SetStream. The tests treat kLsbFirstMode as least significant bit
// first when choosing how to decode.
constexpr std::uint32_t kMsbFirstMode = 0x80;
constexpr std::uint32_t kLsbFirstMode = 0x00;

// Two uppercase hex digits per byte, separated by single spaces, which is the format the decoder's
// frames are compared against; an empty buffer gives "". pair holds two digits and the terminating
// NUL.
std::string Hex(const Bytes& bytes) {
  std::string out;
  char pair[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    if (!out.empty()) out += ' ';
    out += pair;
  }
  return out;
}

class TraceDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(simtest::FindSigrokCli().empty())
        << "sigrok-cli is not on PATH: these tests need it to read the traces "
           "(Debian package sigrok-cli; scripts/install-deps.sh installs it)";
    // The directory name includes the process id and the test name, so concurrent runs and
    // separate tests never share files. Anything left from an earlier run is removed first.
    dir_ = fs::temp_directory_path() /
           ("lyntosim-trace-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The directory is kept when the test failed, so its traces can be inspected.
    if (!HasFailure()) fs::remove_all(dir_, ec);
  }

  fs::path File(const std::string& name) const { return dir_ / name; }

  // An open adapter recording into file from the start, as with LYNTOX_SIM_TRACE.
  static std::unique_ptr<SimLibrary> Open(TargetKind target, const fs::path& file) {
    SimConfig config;
    config.target = target;
    config.trace.file = file.u16string();
    auto library = std::make_unique<SimLibrary>(config);
    EXPECT_EQ(library->Open(0), OpenResult::kOpened);
    return library;
  }

  // Returns the buffer after the in-place transfer, so a call reads as "what came back". Passing
  // 0x00 as chipSelect clocks the bytes without selecting.
  static Bytes Stream(SimLibrary& library, Bytes io, std::uint32_t chipSelect = kChipSelect0) {
    EXPECT_TRUE(library.Stream(0, chipSelect, static_cast<std::uint32_t>(io.size()), io.data()));
    return io;
  }

  static SpiDecode Decode(const fs::path& file, SpiDecodeOptions options = {}) {
    SpiDecode decoded = DecodeSpi(file, options);
    EXPECT_EQ(decoded.error, "");
    return decoded;
  }

  fs::path dir_;
};

// Each case gets its own trace file so that each file holds exactly one transfer.
TEST_F(TraceDecode, FlashJedecIdBothBitOrders) {
  struct Case {
    const char* name;
    std::uint32_t mode;
    Bytes sent;
    Bytes received;
  };
  // Least significant bit first, F9 reaches the flash as 9F: decoded that way
  // the trace shows the caller's bytes, decoded the other way what the flash saw.
  const Case cases[] = {
      {"msb", kMsbFirstMode, {0x9F, 0, 0, 0}, {0xFF, 0xEF, 0x40, 0x14}},
      {"lsb-unknown", kLsbFirstMode, {0x9F, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"lsb-reversed", kLsbFirstMode, {0xF9, 0, 0, 0}, {0xFF, 0xF7, 0x02, 0x28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = File(std::string(c.name) + ".vcd");
    auto library = Open(TargetKind::kFlash, file);
    ASSERT_TRUE(library->SetStream(0, c.mode));
    EXPECT_EQ(Stream(*library, c.sent), c.received);
    EXPECT_EQ(library->Status().trace.transfers, 1u);

    // Decoding in the caller's own bit order must reproduce the caller's buffers exactly.
    const bool lsbFirst = c.mode == kLsbFirstMode;
    const SpiDecode decoded = Decode(file, {.lsbFirst = lsbFirst});
    EXPECT_EQ(decoded.mosi, std::vector<std::string>{Hex(c.sent)});
    EXPECT_EQ(decoded.miso, std::vector<std::string>{Hex(c.received)});
    if (lsbFirst) {
      Bytes sentReversed, receivedReversed;
      for (std::uint8_t b : c.sent) sentReversed.push_back(ReverseBits(b));
      for (std::uint8_t b : c.received) receivedReversed.push_back(ReverseBits(b));
      // Decoding the same trace most significant bit first shows every byte bit-reversed, which is
      // how the bytes actually appear on the wire.
      const SpiDecode onWire = Decode(file, {.lsbFirst = false});
      EXPECT_EQ(onWire.mosi, std::vector<std::string>{Hex(sentReversed)});
      EXPECT_EQ(onWire.miso, std::vector<std::string>{Hex(receivedReversed)});
    }
  }
}

TEST_F(TraceDecode, LoopbackOf4096VariedBytesDecodesWhole) {
  const fs::path file = File("4096.vcd");
  auto library = Open(TargetKind::kLoopback, file);
  Bytes data(4096);
  for (std::size_t i = 0; i < data.size(); ++i) {
    // The cast keeps only the low eight bits, and the i / 256 term shifts the pattern each block.
    // For example, i = 256 gives 9472 + 1 = 9473, which stores as 1.
    data[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
  }
  EXPECT_EQ(Stream(*library, data), data);
  const SpiDecode decoded = Decode(file);
  EXPECT_EQ(decoded.mosi, std::vector<std::string>{Hex(data)});
  EXPECT_EQ(decoded.miso, std::vector<std::string>{Hex(data)});
}

// The flash's state carries from one transaction to the next, so the frames
// only match in the order the calls were made.
TEST_F(TraceDecode, SeveralTransfersAreSeparateFramesInOrder) {
  const fs::path file = File("sequence.vcd");
  auto library = Open(TargetKind::kFlash, file);
  const Bytes calls[] = {{0x05, 0x00}, {0x06}, {0x05, 0x00}, {0x9F, 0, 0, 0}};
  std::vector<std::string> sent, received;
  for (const Bytes& call : calls) {
    sent.push_back(Hex(call));
    received.push_back(Hex(Stream(*library, call)));
  }
  // The second status read differs from the first only because of the call in between, so the
  // decoded frames can match only when they stay in call order.
  EXPECT_EQ(received, (std::vector<std::string>{"FF 00", "FF", "FF 02", "FF EF 40 14"}));
  const SpiDecode decoded = Decode(file);
  EXPECT_EQ(decoded.mosi, sent);
  EXPECT_EQ(decoded.miso, received);
}

TEST_F(TraceDecode, CallWithoutChipSelectClocksWithChipSelectHigh) {
  const fs::path file = File("unselected.vcd");
  auto library = Open(TargetKind::kFlash, file);
  // Unselected, the flash answers FF for every byte. The framed decode finds nothing, and only the
  // decode that ignores chip select sees the two bytes.
  EXPECT_EQ(Stream(*library, {0x9F, 0x00}, 0x00), (Bytes{0xFF, 0xFF}));
  EXPECT_EQ(library->Status().trace.transfers, 1u);

  const SpiDecode framed = Decode(file);
  EXPECT_TRUE(framed.mosi.empty()) << "chip select went low";
  const SpiDecode clocked = Decode(file, {.useChipSelect = false});
  EXPECT_EQ(clocked.mosi, (std::vector<std::string>{"9F", "00"}));
  EXPECT_EQ(clocked.miso, (std::vector<std::string>{"FF", "FF"}));
}

// Calls that put nothing on the wire leave nothing in the trace.
TEST_F(TraceDecode, FailedAndEmptyCallsAreNotRecorded) {
  const fs::path file = File("skipped.vcd");
  auto library = Open(TargetKind::kLoopback, file);
  Bytes io = {0x11};
  // A zero-length call succeeds but clocks nothing. A null buffer and an injected stream failure
  // both return false before anything reaches the wire, so 0x22 is the only recorded transfer.
  EXPECT_TRUE(library->Stream(0, kChipSelect0, 0, io.data()));
  EXPECT_FALSE(library->Stream(0, kChipSelect0, 1, nullptr));
  library->FailNext(FaultCall::kStream, 1);
  EXPECT_FALSE(library->Stream(0, kChipSelect0, 1, io.data()));
  Stream(*library, {0x22});
  EXPECT_EQ(library->Status().trace.transfers, 1u);
  EXPECT_EQ(Decode(file).mosi, std::vector<std::string>{"22"});
}

// A process killed outright, with no chance to close or flush anything,
// leaves a trace of every transfer that had returned.
TEST_F(TraceDecode, KilledProcessLeavesItsCompletedTransfers) {
  const fs::path file = File("killed.vcd");
  // The work runs in a forked child that kills itself with SIGKILL. No destructor or close can run
  // in the child, so the file holds only what each Stream had already written.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto library = Open(TargetKind::kLoopback, file);
    Stream(*library, {0x01, 0x02});
    Stream(*library, {0x03});
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Decode(file).mosi, (std::vector<std::string>{"01 02", "03"}));
}

TEST_F(TraceDecode, FileCutAfterATransferDecodesUpToIt) {
  const fs::path file = File("whole.vcd");
  auto library = Open(TargetKind::kLoopback, file);
  Stream(*library, {0xA1});
  Stream(*library, {0xB1, 0xB2});
  // The file size after the second transfer marks a transfer boundary. A copy cut to that size
  // must still decode to exactly the first two frames.
  const std::uintmax_t afterTwo = fs::file_size(file);
  Stream(*library, {0xC1, 0xC2, 0xC3});
  // Destroying the library closes the trace before the file is copied.
  library.reset();

  const fs::path cut = File("cut.vcd");
  fs::copy_file(file, cut);
  fs::resize_file(cut, afterTwo);
  EXPECT_EQ(Decode(cut).mosi, (std::vector<std::string>{"A1", "B1 B2"}));
}

TEST_F(TraceDecode, UnwritableTraceLeavesTransfersAlone) {
  // The folder does not exist, so the trace file cannot be created, yet the transfer below must
  // still get the flash's normal answer.
  const fs::path file = File("no-such-folder") / "trace.vcd";
  auto library = Open(TargetKind::kFlash, file);
  EXPECT_EQ(Stream(*library, {0x9F, 0, 0, 0}), (Bytes{0xFF, 0xEF, 0x40, 0x14}));
  const TraceStatus trace = library->Status().trace;
  EXPECT_FALSE(trace.active);
  EXPECT_EQ(trace.error, TraceError::kCannotCreate);
  EXPECT_EQ(fs::path(trace.path), file);
  EXPECT_FALSE(fs::exists(file));

  // Pointed at a file that can be written, it records from then on.
  library->StartTrace(File("later.vcd"));
  EXPECT_TRUE(library->Status().trace.active);
  Stream(*library, {0x05, 0x00});
  EXPECT_EQ(Decode(File("later.vcd")).mosi, std::vector<std::string>{"05 00"});
}

TEST_F(TraceDecode, FullDiskStopsTheTraceNotTheTransfer) {
  // On Linux, /dev/full accepts the open but fails every write with "no space left". The trace
  // stops with kWriteFailed while the loopback still echoes the byte.
  auto library = Open(TargetKind::kLoopback, "/dev/full");
  EXPECT_EQ(Stream(*library, {0x5A}), Bytes{0x5A});
  const TraceStatus trace = library->Status().trace;
  EXPECT_FALSE(trace.active);
  EXPECT_EQ(trace.error, TraceError::kWriteFailed);
}

// The disk fills up in the middle of a transfer's text (here: a file size
// limit): the trace stops, and the file is cut back to end on the last whole
// transfer.
TEST_F(TraceDecode, WriteFailingMidTransferKeepsTheCompleteOnes) {
  const fs::path file = File("limited.vcd");
  Bytes first(64, 0x3C);
  Bytes second(4096, 0xC3);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  // The file size limit is set in a child so that it never applies to the test process. SIGXFSZ is
  // ignored so that going past the limit makes the write fail instead of killing the child. The
  // child reports through its exit status, because a gtest failure inside it would not reach the
  // parent.
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20'000, 20'000};  // the header and the first transfer fit
    setrlimit(RLIMIT_FSIZE, &limit);
    auto library = Open(TargetKind::kLoopback, file);
    bool ok = Stream(*library, first) == first;
    ok = ok && Stream(*library, second) == second;
    const TraceStatus trace = library->Status().trace;
    ok = ok && !trace.active && trace.error == TraceError::kWriteFailed && trace.transfers == 1;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "transfer changed or trace status wrong";
  // Staying under the limit shows the file was cut back, not left holding part of the second
  // transfer.
  EXPECT_LT(fs::file_size(file), 20'000u);
  EXPECT_EQ(Decode(file).mosi, std::vector<std::string>{Hex(first)});
}

// A program, polled until the part is ready, then read back: sigrok's
// spiflash decoder reads the trace as those flash commands.
TEST_F(TraceDecode, FlashProgramPollReadDecodesAsFlashCommands) {
  const fs::path file = File("flash.vcd");
  auto library = Open(TargetKind::kFlash, file);
  Stream(*library, {0x9F, 0, 0, 0});
  Stream(*library, {0x06});
  Stream(*library, {0x02, 0x00, 0x01, 0x00, 0xA5, 0x5A});
  while (Stream(*library, {0x05, 0x00})[1] & 0x01) std::this_thread::sleep_for(100us);
  // The four command and address bytes clock back as FF; the two bytes after them are the
  // programmed data.
  EXPECT_EQ(Stream(*library, {0x03, 0x00, 0x01, 0x00, 0, 0}),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A}));
  std::string error;
  const std::vector<std::string> lines = simtest::DecodeSpiFlash(file, error);
  ASSERT_EQ(error, "");
  // An empty result with no error means the script decoded nothing, most likely because a channel
  // name did not match.
  ASSERT_FALSE(lines.empty()) << "nothing decoded: a wrong channel name?";
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  for (const char* expected :
       {"Read identification (RDID)", "Write enable (WREN)",
        "Page program (addr 0x000100, 2 bytes): a5 5a", "Write operation in progress.",
        "No write operation in progress.", "Read data (addr 0x000100, 2 bytes): a5 5a"}) {
    EXPECT_NE(all.find(expected), std::string::npos) << expected << " in:\n" << all;
  }
}

}  // namespace
}  // namespace lyntosim
