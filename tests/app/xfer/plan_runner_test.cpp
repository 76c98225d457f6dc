/*
 * Tests RunPlan, which walks a TransferPlan's steps against an AdapterPort and reports through a
 * RunOutput, and also tests CompareExpected on its own. Each test builds steps with the helpers
 * below and runs them on a FakePort. That port's target returns the complement of every byte sent,
 * and the port logs each call as text. The test then checks the logged calls, the received lines,
 * the diagnostics, and the RunResult's exit status and counts. Failures and interruption are
 * arranged by setting the port's counters before the run.
 */
#include "app/xfer/plan_runner.h"

#include <gtest/gtest.h>

#include "app/xfer/byte_text.h"
#include "app/xfer/exit_status.h"

namespace spixfer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An adapter whose target answers each byte with its complement, and that
// writes down every call; failures and Ctrl+C are set up per test.
class FakePort : public AdapterPort {
 public:
  // Logs the bit order as msb or lsb. Setting refuseStream makes every call fail, which reaches
  // the runner's adapter-error path.
  bool SetStream(bool msbFirst) override {
    calls.push_back(msbFirst ? "msb" : "lsb");
    return !refuseStream;
  }
  bool Transfer(std::span<std::uint8_t> inOut) override {
    calls.push_back("transfer " + FormatBytesLine(inOut));
    // transfersBeforeRefusal counts down successful transfers. At -1 the decrement only moves it
    // further below zero, so no transfer is refused. At 1 the first transfer succeeds and the
    // second is refused.
    if (transfersBeforeRefusal == 0) return false;
    --transfersBeforeRefusal;
    // Answering with the complement makes each received byte predictable: 9F 00 comes back as 60
    // FF.
    for (auto& b : inOut) b = static_cast<std::uint8_t>(~b);
    // Interrupts use the same countdown: at 2 the flag is set during the second transfer, so the
    // runner sees it before the third.
    if (--transfersBeforeInterrupt == 0) interrupted = true;
    // Every transfer takes 10 us on this clock, which is why the summary's min, median and max all
    // read 10.0.
    clock += 10;
    return true;
  }
  bool Wait(std::uint32_t ms) override {
    calls.push_back("wait " + std::to_string(ms));
    // Once the interrupt flag is set, a wait reports failure, as a wait cut short by Ctrl+C would.
    return !interrupted;
  }
  bool Interrupted() override { return interrupted; }
  double NowMicroseconds() override { return clock; }

  std::vector<std::string> calls;
  bool refuseStream = false;
  int transfersBeforeRefusal = -1;
  int transfersBeforeInterrupt = -1;
  bool interrupted = false;
  double clock = 0;
};

// Collects each received buffer as one formatted line and each diagnostic as given, so tests can
// compare whole vectors.
class Recorder : public RunOutput {
 public:
  void Received(std::span<const std::uint8_t> bytes) override {
    lines.push_back(FormatBytesLine(bytes));
  }
  void Diagnostic(std::string_view line) override { diagnostics.emplace_back(line); }
  std::vector<std::string> lines;
  std::vector<std::string> diagnostics;
};

Step Send(Bytes bytes, std::uint32_t line = 0) { return Step::Send(std::move(bytes), line); }
Step Expect(Bytes bytes, Bytes mask, std::uint32_t line = 0) {
  return Step::Expect(std::move(bytes), std::move(mask), line);
}
Step Repeat(std::uint32_t times, std::vector<Step> body) { return Step::Repeat(times, body); }

// Every plan names s.txt as its source, the prefix the runner puts before step line numbers in its
// messages.
TransferPlan Plan(std::vector<Step> steps, bool keepGoing = false, bool quiet = false) {
  TransferPlan plan;
  plan.source = "s.txt";
  plan.steps = std::move(steps);
  plan.keepGoing = keepGoing;
  plan.quiet = quiet;
  return plan;
}

class PlanRunnerTest : public ::testing::Test {
 protected:
  // Runs on the fixture's shared port and recorder. A test that needs a second configuration
  // builds its own pair and calls RunPlan directly.
  RunResult Run(std::vector<Step> steps, bool keepGoing = false, bool quiet = false) {
    return RunPlan(Plan(std::move(steps), keepGoing, quiet), port, out);
  }
  FakePort port;
  Recorder out;
};

TEST_F(PlanRunnerTest, SetsTheStreamModeBeforeEachTransferAndPrintsWhatCameBack) {
  // Order(false) switches to least significant bit first. SetStream is called before each
  // transfer, starting with msb, and the wait is passed through with its milliseconds.
  const RunResult r = Run({Send({0x9F, 0x00}), Step::Order(false), Send({0x01}), Step::Wait(20)});
  EXPECT_EQ(r.exitStatus, kExitDone);
  EXPECT_EQ(port.calls,
            (std::vector<std::string>{"msb", "transfer 9F 00", "lsb", "transfer 01", "wait 20"}));
  EXPECT_EQ(out.lines, (std::vector<std::string>{"60 FF", "FE"}));
  // With two transfers, one summary diagnostic follows: 3 bytes in all, at 10 us per transfer from
  // the port's clock.
  ASSERT_EQ(out.diagnostics.size(), 1u);
  EXPECT_EQ(out.diagnostics[0],
            "2 transfers, 3 bytes, per transfer min 10.0 / median 10.0 / max 10.0 us, "
            "0 mismatches");
}

TEST_F(PlanRunnerTest, OneTransferPrintsNoSummaryAndQuietPrintsNoLines) {
  // A single transfer gives no summary, and quiet suppresses the received line, so neither output
  // gets anything.
  EXPECT_EQ(Run({Send({0x00})}, false, true).exitStatus, kExitDone);
  EXPECT_TRUE(out.lines.empty());
  EXPECT_TRUE(out.diagnostics.empty());
}

TEST_F(PlanRunnerTest, StopsAtTheFirstMismatchNamingIt) {
  // Received FF FF FF; "??" matches the first byte.
  const RunResult r =
      Run({Repeat(3, {Send({0, 0, 0}, 4), Expect({0x00, 0xFF, 0x00}, {0, 0xFF, 0xFF}, 5)})});
  EXPECT_EQ(r.exitStatus, kExitMismatch);
  EXPECT_EQ(r.transfers, 1u);
  EXPECT_EQ(out.diagnostics.front(),
            "s.txt:5: mismatch at offset 2: expected 00, received FF (1 of 3 bytes differ)");
}

TEST_F(PlanRunnerTest, KeepGoingRunsOnAndCountsMismatches) {
  // With keepGoing, all three repeats run and each mismatch is counted, yet the exit status still
  // reports the mismatch.
  const RunResult r = Run({Repeat(3, {Send({0x00}), Expect({0x00}, {0xFF})})}, true);
  EXPECT_EQ(r.exitStatus, kExitMismatch);
  EXPECT_EQ(r.transfers, 3u);
  EXPECT_EQ(r.mismatches, 3u);
  // The last 12 characters of the final diagnostic, the summary, must read "3 mismatches".
  EXPECT_EQ(out.diagnostics.back().substr(out.diagnostics.back().size() - 12), "3 mismatches");
}

TEST_F(PlanRunnerTest, NamesTheCallTheLibraryRefused) {
  port.refuseStream = true;
  // A refused SetStream stops before any transfer. The message names the step's line and the bit
  // order asked for, and no summary follows.
  EXPECT_EQ(Run({Send({0x00}, 2)}).exitStatus, kExitAdapter);
  EXPECT_EQ(
      out.diagnostics,
      (std::vector<std::string>{"s.txt:2: LYNTO_SetStream refused most significant bit first"}));

  FakePort refusing;
  refusing.transfersBeforeRefusal = 1;
  Recorder out2;
  const RunResult r = RunPlan(Plan({Repeat(5, {Send({1, 2})})}), refusing, out2);
  EXPECT_EQ(r.exitStatus, kExitAdapter);
  EXPECT_EQ(out2.diagnostics.front(), "LYNTO_StreamSPI4 refused the transfer of 2 bytes");
}

TEST_F(PlanRunnerTest, CtrlCStopsBetweenTransfersAndInWaits) {
  port.transfersBeforeInterrupt = 2;
  // The interrupt flag is set by the second transfer, so only two of 100000 repeats run.
  const RunResult r = Run({Repeat(100000, {Send({0x00})})});
  EXPECT_EQ(r.exitStatus, kExitInterrupted);
  EXPECT_EQ(r.transfers, 2u);
  EXPECT_EQ(out.diagnostics.front(), "interrupted");

  FakePort waiting;
  waiting.interrupted = false;
  // The flag is set during the first transfer, before the 1000 ms wait. The run must end
  // interrupted, with a transfer as the last recorded call.
  waiting.transfersBeforeInterrupt = 1;
  Recorder out2;
  EXPECT_EQ(RunPlan(Plan({Send({0}), Step::Wait(1000), Send({0})}), waiting, out2).exitStatus,
            kExitInterrupted);
  EXPECT_EQ(waiting.calls.back(), "transfer 00");
}

TEST(CompareExpected, FirstDifferenceAndHowManyDiffer) {
  // got is one byte longer than the first two expectations. Only the expected length is compared,
  // so its trailing 00 plays no part.
  const Bytes got = {0xEF, 0x40, 0x15, 0x00};
  EXPECT_EQ(CompareExpected(got, Bytes{0xEF, 0x40, 0x14}, Bytes{0xFF, 0xFF, 0xFF}),
            "mismatch at offset 2: expected 14, received 15 (1 of 3 bytes differ)");
  // A zero mask byte at offset 2 ignores 15 against 14, so nothing differs and the result is
  // nullopt.
  EXPECT_EQ(CompareExpected(got, Bytes{0xEF, 0x40, 0x14}, Bytes{0xFF, 0xFF, 0}), std::nullopt);
  // Against 00 41 15 01, offsets 0, 1 and 3 differ: 3 of 4, with the first difference named.
  EXPECT_EQ(CompareExpected(got, Bytes{0x00, 0x41, 0x15, 0x01}, Bytes(4, 0xFF)),
            "mismatch at offset 0: expected 00, received EF (3 of 4 bytes differ)");
  // When fewer bytes came back than were expected, each missing byte counts as differing and is
  // reported as "received nothing".
  EXPECT_EQ(CompareExpected(Bytes{0xEF}, Bytes{0xEF, 0x40}, Bytes{0xFF, 0xFF}),
            "mismatch at offset 1: expected 40, received nothing (1 of 2 bytes differ)");
}

}  // namespace
}  // namespace spixfer
