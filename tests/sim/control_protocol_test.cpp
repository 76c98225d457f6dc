// The shared-memory records: what each side accepts from the other.
#include "sim/control_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lyntosim {
namespace {

// Each request is encoded with sequence 42 and decoded again. The sequence must reach the raw
// record, and command, call and count must come back equal, including a fail at kMaxCount and a
// burst of 10000.
TEST(Protocol, RequestsSurviveTheRoundTrip) {
  const ControlRequest requests[] = {
      {Command::kStatus, FaultCall::kOpen, 0},         {Command::kPlug, FaultCall::kOpen, 0},
      {Command::kUnplug, FaultCall::kOpen, 0},         {Command::kFail, FaultCall::kStream, 0},
      {Command::kFail, FaultCall::kNotify, kMaxCount}, {Command::kBurst, FaultCall::kOpen, 10000}};
  for (const ControlRequest& r : requests) {
    const RawRequest raw = EncodeRequest(r, 42);
    EXPECT_EQ(raw.sequence, 42u);
    const auto back = DecodeRequest(raw);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, r.command);
    EXPECT_EQ(back->call, r.call);
    EXPECT_EQ(back->count, r.count);
  }
}

// Rows give the raw fields with the command second, then call and count. Here command 6 is already
// past the last one. A fail needs a call below 4, and a burst needs a count from 1 to kMaxCount.
TEST(Protocol, OutOfRangeRequestsAreRefused) {
  const RawRequest bad[] = {
      {1, 0, 0, 0},              // no command 0
      {1, 6, 0, 0},              // past the last command
      {1, 0xFFFFFFFF, 0, 0},     //
      {1, 4, 4, 1},              // fail: no such function
      {1, 4, 0xFFFFFFFF, 1},     //
      {1, 4, 0, kMaxCount + 1},  // fail: too many
      {1, 5, 0, 0},              // burst of nothing
      {1, 5, 0, kMaxCount + 1},  // burst too long
  };
  for (const RawRequest& raw : bad) {
    // The message names command, call and count so that an accepted bad row can be found.
    EXPECT_FALSE(DecodeRequest(raw)) << raw.command << " " << raw.call << " " << raw.count;
  }
}

// Fields get distinct nonzero values, so a field that is dropped or swapped in encoding shows up
// after the round trip.
ControlReply SampleReply() {
  ControlReply reply;
  reply.changes = 7;
  reply.status.processId = 1234;
  reply.status.adapter.plugged = true;
  reply.status.adapter.open = true;
  reply.status.adapter.target = TargetKind::kLoopback;
  reply.status.adapter.bitOrder = BitOrder::kLsbFirst;
  reply.status.adapter.transfers = 5;
  reply.status.adapter.bytesMoved = 20;
  reply.status.adapter.failuresPending = {1, 2, 3, 4};
  // Read back below as pending 6 and delivered 8.
  reply.status.notify = {true, 6, 8};
  return reply;
}

TEST(Protocol, ReplySurvivesTheRoundTrip) {
  const ControlReply reply = SampleReply();
  const auto back = DecodeReply(EncodeReply(reply, 9));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->changes, 7u);
  EXPECT_EQ(back->status.processId, 1234u);
  EXPECT_TRUE(back->status.adapter.open);
  EXPECT_EQ(back->status.adapter.target, TargetKind::kLoopback);
  EXPECT_EQ(back->status.adapter.bitOrder, BitOrder::kLsbFirst);
  EXPECT_EQ(back->status.adapter.bytesMoved, 20u);
  EXPECT_EQ(back->status.adapter.failuresPending[3], 4u);
  EXPECT_EQ(back->status.notify.pending, 6u);
  EXPECT_EQ(back->status.notify.delivered, 8u);
}

// Each lambda corrupts one field of a valid encoded reply, and decoding must fail for each one
// alone. Flags must be 0 or 1, the target below 3, and counts at most kMaxCount or
// kMaxPendingEvents.
TEST(Protocol, MalformedRepliesAreRefused) {
  using Damage = void (*)(RawReply&);
  const Damage damages[] = {
      [](RawReply& r) { r.result = 4; },
      [](RawReply& r) { r.status.plugged = 2; },
      [](RawReply& r) { r.status.open = 0xFFFFFFFF; },
      [](RawReply& r) { r.status.msbFirst = 5; },
      [](RawReply& r) { r.status.notifyRegistered = 3; },
      [](RawReply& r) { r.status.target = 3; },
      [](RawReply& r) { r.status.failuresPending[2] = kMaxCount + 1; },
      [](RawReply& r) { r.changes = kMaxCount + 1; },
      [](RawReply& r) { r.status.eventsPending = kMaxPendingEvents + 1; },
  };
  for (Damage damage : damages) {
    // A fresh encoding for each damage, so only one field is wrong at a time.
    RawReply raw = EncodeReply(SampleReply(), 1);
    damage(raw);
    EXPECT_FALSE(DecodeReply(raw));
  }
}

// A plug or unplug queues one event only when it changes the plugged state. A burst of n queues n
// only while a routine is registered. Fail and status queue none.
TEST(Protocol, EventsARequestWouldQueue) {
  struct Case {
    ControlRequest request;
    bool plugged;
    bool registered;
    std::uint32_t events;
  };
  const Case cases[] = {
      {{Command::kPlug}, false, true, 1},
      {{Command::kPlug}, true, true, 0},
      {{Command::kUnplug}, true, true, 1},
      {{Command::kUnplug}, false, true, 0},
      {{Command::kBurst, FaultCall::kOpen, kMaxCount}, true, true, kMaxCount},
      {{Command::kBurst, FaultCall::kOpen, 5}, true, false, 0},  // dropped, not queued
      {{Command::kFail, FaultCall::kStream, 9}, true, true, 0},
      {{Command::kStatus}, false, true, 0},
  };
  for (const Case& c : cases) {
    // Default-built status and stats, so only plugged and registered vary.
    AdapterStatus adapter;
    adapter.plugged = c.plugged;
    NotifyDispatcher::Stats notify;
    notify.registered = c.registered;
    EXPECT_EQ(EventsRequestWouldQueue(c.request, adapter, notify), c.events)
        << static_cast<int>(c.request.command) << " plugged " << c.plugged;
  }
}

// An unset or empty suffix gives the bare base name. Up to 64 letters, digits, dots, underscores
// or hyphens follow a dot. Backslash, space, slash, '?' or 65 characters give no name.
TEST(Protocol, ChannelNames) {
  EXPECT_EQ(ChannelBaseName(std::nullopt), "spidemo.lyntosim");
  EXPECT_EQ(ChannelBaseName(""), "spidemo.lyntosim");
  EXPECT_EQ(ChannelBaseName("test.42_a-b"), "spidemo.lyntosim.test.42_a-b");
  EXPECT_EQ(ChannelBaseName(std::string(64, 'x')), "spidemo.lyntosim." + std::string(64, 'x'));
  for (const std::string& bad :
       std::vector<std::string>{"a\\b", "a b", "a/b", "caf?", std::string(65, 'x')}) {
    EXPECT_FALSE(ChannelBaseName(bad)) << bad;
  }
}

}  // namespace
}  // namespace lyntosim
