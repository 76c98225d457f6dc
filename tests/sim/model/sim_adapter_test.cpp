// The adapter's rules for each library call, without threads.
#include "sim/model/sim_adapter.h"

#include <gtest/gtest.h>

#include <vector>

namespace lyntosim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The 0x9F opcode followed by three zero bytes that only clock the answer out; the flash tests
// expect the same exchange from the part directly.
const Bytes kJedecIdCommand = {0x9F, 0, 0, 0};
// What comes back for kJedecIdCommand: 0xFF while the opcode is shifted in, since nothing drives
// MISO yet, then the three ID bytes.
const Bytes kJedecIdAnswer = {0xFF, 0xEF, 0x40, 0x14};

// Builds an adapter whose target is the flash and which is plugged in from the start (the second
// argument; false gives kUnplugged below), and expects index 0 to open.
SimAdapter OpenFlash() {
  SimAdapter adapter(TargetKind::kFlash, true);
  EXPECT_EQ(adapter.Open(0), OpenResult::kOpened);
  return adapter;
}

// Sends io in one call and returns the same vector, which Stream overwrites in place with what
// came back on MISO; when ok is given, it receives the call's own result.
Bytes Stream(SimAdapter& adapter, Bytes io, std::uint32_t chipSelect = kChipSelect0,
             bool* ok = nullptr) {
  const bool r = adapter.Stream(0, chipSelect, static_cast<std::uint32_t>(io.size()), io.data());
  if (ok) *ok = r;
  return io;
}

// Only index 0 is served: every call with index 1 is refused, and Close(1) must leave adapter 0
// open.
TEST(Adapter, OnlyIndexZeroExists) {
  SimAdapter adapter = OpenFlash();
  Bytes io = kJedecIdCommand;
  EXPECT_EQ(adapter.Open(1), OpenResult::kNoSuchAdapter);
  EXPECT_FALSE(adapter.SetStream(1, 0x81));
  EXPECT_FALSE(adapter.Stream(1, kChipSelect0, 4, io.data()));
  EXPECT_FALSE(adapter.AcceptNotifyRegistration(1));
  adapter.Close(1);
  EXPECT_TRUE(adapter.Status().open) << "closing index 1 must not close adapter 0";
}

// SetPlugged reports true only when the state actually changes. A removal closes an open adapter,
// and a later arrival does not reopen it. Open on an adapter that is already open still answers
// kOpened.
TEST(Adapter, UnpluggedRefusesAndRemovalCloses) {
  SimAdapter adapter(TargetKind::kFlash, false);
  EXPECT_EQ(adapter.Open(0), OpenResult::kUnplugged);
  EXPECT_FALSE(adapter.SetStream(0, 0x81));

  EXPECT_TRUE(adapter.SetPlugged(true));
  EXPECT_FALSE(adapter.SetPlugged(true)) << "no change, no arrival";
  EXPECT_EQ(adapter.Open(0), OpenResult::kOpened);
  EXPECT_EQ(adapter.Open(0), OpenResult::kOpened) << "reopening an open adapter";

  EXPECT_TRUE(adapter.SetPlugged(false));
  EXPECT_FALSE(adapter.Status().open);
  EXPECT_FALSE(adapter.SetStream(0, 0x81));
  bool ok = true;
  Stream(adapter, kJedecIdCommand, kChipSelect0, &ok);
  EXPECT_FALSE(ok);

  // Back in, but still closed until opened again.
  EXPECT_TRUE(adapter.SetPlugged(true));
  EXPECT_FALSE(adapter.SetStream(0, 0x81));
}

TEST(Adapter, ClosedAdapterRefusesTransfers) {
  SimAdapter adapter = OpenFlash();
  adapter.Close(0);
  EXPECT_FALSE(adapter.SetStream(0, 0x81));
  bool ok = true;
  Stream(adapter, kJedecIdCommand, kChipSelect0, &ok);
  EXPECT_FALSE(ok);
}

TEST(Adapter, UnknownTargetNeverOpens) {
  SimAdapter adapter(TargetKind::kNone, true);
  EXPECT_EQ(adapter.Open(0), OpenResult::kNoTarget);
  EXPECT_FALSE(adapter.Status().open);
}

// Only bit 7 of the mode is read: set gives MSB first and clear gives LSB first, so 0xFFFFFF7F,
// with every other bit set, is still LSB first.
TEST(Adapter, StreamModeBit7IsBitOrderOthersIgnored) {
  struct Case {
    std::uint32_t mode;
    BitOrder order;
  };
  const Case cases[] = {{0x81, BitOrder::kMsbFirst},       {0x01, BitOrder::kLsbFirst},
                        {0x80, BitOrder::kMsbFirst},       {0x00, BitOrder::kLsbFirst},
                        {0xFFFFFF7F, BitOrder::kLsbFirst}, {0xFFFFFFFF, BitOrder::kMsbFirst}};
  SimAdapter adapter = OpenFlash();
  for (const Case& c : cases) {
    EXPECT_TRUE(adapter.SetStream(0, c.mode));
    EXPECT_EQ(adapter.Status().bitOrder, c.order) << std::hex << c.mode;
  }
}

// In LSB-first mode each byte is bit-reversed on the wire: 0xF9 reaches the flash as 0x9F, and the
// ID bytes 0xEF, 0x40, 0x14 come back as 0xF7, 0x02, 0x28; 0xFF reads the same either way.
TEST(Adapter, LsbFirstModeReachesTheWire) {
  SimAdapter adapter = OpenFlash();
  ASSERT_TRUE(adapter.SetStream(0, 0x01));
  EXPECT_EQ(Stream(adapter, {0xF9, 0, 0, 0}), (Bytes{0xFF, 0xF7, 0x02, 0x28}));
}

// A removal and an arrival put the bit order back to MSB first, so the plain JEDEC exchange works
// without a new SetStream.
TEST(Adapter, ReplugRestoresMsbFirst) {
  SimAdapter adapter = OpenFlash();
  ASSERT_TRUE(adapter.SetStream(0, 0x01));
  adapter.SetPlugged(false);
  adapter.SetPlugged(true);
  ASSERT_EQ(adapter.Open(0), OpenResult::kOpened);
  EXPECT_EQ(adapter.Status().bitOrder, BitOrder::kMsbFirst);
  EXPECT_EQ(Stream(adapter, kJedecIdCommand), kJedecIdAnswer);
}

// The chip select reaches the flash only when bit 7 is set, whatever the other bits are: 0x181
// selects it and 0x7F does not. An unselected flash leaves every MISO byte at 0xFF.
TEST(Adapter, ChipSelectBit7SelectsTheFlash) {
  struct Case {
    std::uint32_t chipSelect;
    Bytes expected;
  };
  const Case cases[] = {{0x80, kJedecIdAnswer},
                        {0x181, kJedecIdAnswer},
                        {0x00, Bytes(4, 0xFF)},
                        {0x7F, Bytes(4, 0xFF)}};
  SimAdapter adapter = OpenFlash();
  for (const Case& c : cases) {
    EXPECT_EQ(Stream(adapter, kJedecIdCommand, c.chipSelect), c.expected)
        << std::hex << c.chipSelect;
  }
}

// Chip select drops at the end of each Stream call. The second call's first byte, 0x00, is
// therefore read as a new, unknown command, and nothing answers.
TEST(Adapter, OneCallIsOneTransaction) {
  SimAdapter adapter = OpenFlash();
  // The command of the first call must not carry into the second.
  Stream(adapter, {0x9F});
  EXPECT_EQ(Stream(adapter, {0x00, 0x00}), (Bytes{0xFF, 0xFF}));
}

// With a loopback target the caller gets back exactly the bytes it sent, in both bit orders.
TEST(Adapter, LoopbackEchoesThroughTheAdapter) {
  SimAdapter adapter(TargetKind::kLoopback, true);
  ASSERT_EQ(adapter.Open(0), OpenResult::kOpened);
  const Bytes sent = {0x01, 0x02, 0xA5, 0xFF};
  for (std::uint32_t mode : {0x81u, 0x01u}) {
    ASSERT_TRUE(adapter.SetStream(0, mode));
    EXPECT_EQ(Stream(adapter, sent), sent);
  }
}

// Zero length with no buffer succeeds, and a nonzero length with no buffer fails. Two of the three
// calls are counted as transfers, and the four-byte call accounts for all four bytes moved.
TEST(Adapter, BufferAndLengthEdges) {
  SimAdapter adapter = OpenFlash();
  EXPECT_TRUE(adapter.Stream(0, kChipSelect0, 0, nullptr)) << "zero length moves nothing";
  EXPECT_FALSE(adapter.Stream(0, kChipSelect0, 1, nullptr));
  Stream(adapter, kJedecIdCommand);
  EXPECT_EQ(adapter.Status().transfers, 2u);
  EXPECT_EQ(adapter.Status().bytesMoved, 4u);
}

// FailNext(call, n) makes the next n calls of that kind fail, with nothing else done.
TEST(Adapter, InjectedFaultsFailTheNextCalls) {
  SimAdapter adapter = OpenFlash();
  adapter.FailNext(FaultCall::kOpen, 2);
  EXPECT_EQ(adapter.Open(0), OpenResult::kInjectedFault);
  // Open(1) gets kInjectedFault rather than kNoSuchAdapter, so the pending failure is used up
  // before the index is checked.
  EXPECT_EQ(adapter.Open(1), OpenResult::kInjectedFault) << "every call counts";
  EXPECT_EQ(adapter.Open(0), OpenResult::kOpened);

  adapter.FailNext(FaultCall::kNotify, 1);
  EXPECT_FALSE(adapter.AcceptNotifyRegistration(0));
  EXPECT_TRUE(adapter.AcceptNotifyRegistration(0));

  adapter.FailNext(FaultCall::kSetStream, 1);
  EXPECT_FALSE(adapter.SetStream(0, 0x01));
  EXPECT_EQ(adapter.Status().bitOrder, BitOrder::kMsbFirst) << "a failed call changes nothing";
  EXPECT_TRUE(adapter.SetStream(0, 0x81));

  adapter.FailNext(FaultCall::kStream, 1);
  bool ok = true;
  // An injected Stream failure leaves the buffer as it was sent and is not counted as a transfer.
  EXPECT_EQ(Stream(adapter, kJedecIdCommand, kChipSelect0, &ok), kJedecIdCommand)
      << "buffer untouched";
  EXPECT_FALSE(ok);
  EXPECT_EQ(adapter.Status().transfers, 0u);
  EXPECT_EQ(Stream(adapter, kJedecIdCommand), kJedecIdAnswer);

  // A second FailNext for the same call replaces the pending count instead of adding to it, so 5
  // then 0 leaves none. Index 3 of failuresPending is the entry for kStream calls, as the library
  // test also reads it.
  adapter.FailNext(FaultCall::kStream, 5);
  adapter.FailNext(FaultCall::kStream, 0);
  EXPECT_EQ(adapter.Status().failuresPending[3], 0u);
  EXPECT_EQ(Stream(adapter, kJedecIdCommand), kJedecIdAnswer) << "0 clears what was pending";
}

}  // namespace
}  // namespace lyntosim
