// The shared-memory records: what each side accepts from the other.
#include "sim/channel/control_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lyntosim {
namespace {

// Each request is encoded with sequence 42 and decoded again. The raw record must carry that
// sequence unchanged, and command, call and count must come back equal. The set includes a fail
// with count 0, a fail at kMaxCount and a burst of 10000.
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

// Three trace paths must come back unit for unit: the empty path, a Windows path with non-ASCII
// units, and one of exactly kMaxTracePath units, the longest the field takes. When decoding fails,
// the path length is printed so the failing row can be found.
TEST(Protocol, TraceRequestsCarryTheWholePath) {
  const std::u16string paths[] = {u"", u"C:\\traces\\\u8BB0\u5F55.vcd",
                                  std::u16string(kMaxTracePath, u'x')};
  for (const std::u16string& path : paths) {
    ControlRequest request{Command::kTrace, FaultCall::kOpen, 0};
    request.tracePath = path;
    const auto back = DecodeRequest(EncodeRequest(request, 1));
    // ASSERT ends the test at the first refused path, before the comparisons below read through an
    // empty optional.
    ASSERT_TRUE(back) << path.size();
    EXPECT_EQ(back->command, Command::kTrace);
    EXPECT_EQ(back->tracePath, path);
  }
}

// Raw records are filled field by field rather than through EncodeRequest, so values that no
// ControlRequest can hold reach the decoder.
TEST(Protocol, OutOfRangeRequestsAreRefused) {
  struct Case {
    std::uint32_t command, call, count;
    // Both path lengths default to zero, so rows that test only command, call and count leave the
    // path fields empty.
    std::uint32_t tracePathLength = 0;
    std::uint32_t flashPathLength = 0;
  };
  // Every row must be refused. Per the labels, 4 is fail, 5 burst, 6 trace, 7 flash image, 8 flash
  // dump and 9 flash load. A length of kMaxTracePath + 1 is refused for the flash path too, so
  // both path fields share that limit. Dump and load need a file, while flash image with length 0
  // is absent here and is accepted further down as off.
  const Case bad[] = {
      {0, 0, 0},                        // no command 0
      {10, 0, 0},                       // past the last command
      {0xFFFFFFFF, 0, 0},               //
      {4, 4, 1},                        // fail: no such function
      {4, 0xFFFFFFFF, 1},               //
      {4, 0, kMaxCount + 1},            // fail: too many
      {5, 0, 0},                        // burst of nothing
      {5, 0, kMaxCount + 1},            // burst too long
      {6, 0, 0, kMaxTracePath + 1},     // trace: longer than the field
      {6, 0, 0, 0xFFFFFFFF},            //
      {7, 0, 0, 0, kMaxTracePath + 1},  // flash image: longer than the field
      {8, 0, 0},                        // flash dump without a file
      {9, 0, 0},                        // flash load without a file
      {9, 0, 0, 0, 0xFFFFFFFF},         //
  };
  for (const Case& c : bad) {
    // Value-initialised, so the path buffers and every field not set below start at zero, and each
    // row differs from an empty record only in the fields under test.
    RawRequest raw{};
    raw.sequence = 1;
    raw.command = c.command;
    raw.call = c.call;
    raw.count = c.count;
    raw.tracePathLength = c.tracePathLength;
    raw.flashPathLength = c.flashPathLength;
    // The message carries command, call and count so that a refused-too-late row can be matched to
    // the table.
    EXPECT_FALSE(DecodeRequest(raw)) << c.command << " " << c.call << " " << c.count;
  }
}

// The path is kMaxTracePath - 1 'x' units plus one non-ASCII unit, kMaxTracePath in all. It must
// survive for each of the three flash commands, which shows that the field's last unit is used and
// that wide units pass.
TEST(Protocol, FlashRequestsCarryTheirPath) {
  for (const Command command : {Command::kFlashImage, Command::kFlashDump, Command::kFlashLoad}) {
    ControlRequest request{command, FaultCall::kOpen, 0};
    request.flashPath = std::u16string(kMaxTracePath - 1, u'x') + u"\u00E9";
    const auto back = DecodeRequest(EncodeRequest(request, 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, command);
    EXPECT_EQ(back->flashPath, request.flashPath);
    // Writing 0 into unit 3 of the encoded flash path leaves the stated length alone but puts a
    // NUL inside it. Decoding must refuse that record rather than hand back a name cut at unit 3.
    RawRequest raw = EncodeRequest(request, 1);
    raw.flashPath[3] = 0;
    EXPECT_FALSE(DecodeRequest(raw)) << "a NUL names another file";
  }
  // A flash image request with only the command set decodes and gives an empty flashPath, which is
  // how an image is switched off.
  const auto off = DecodeRequest(EncodeRequest(ControlRequest{Command::kFlashImage}, 1));
  ASSERT_TRUE(off);
  EXPECT_TRUE(off->flashPath.empty());
}

// A NUL would end the name early and so name another file.
TEST(Protocol, TracePathWithNulIsRefused) {
  ControlRequest request{Command::kTrace, FaultCall::kOpen, 0};
  // The explicit length 10 keeps the NUL and ".txt" in the string. Built from the literal alone it
  // would stop at the NUL and give "a.vcd", which is a valid path and would not test the refusal.
  request.tracePath = std::u16string(u"a.vcd\0.txt", 10);
  EXPECT_FALSE(DecodeRequest(EncodeRequest(request, 1)));
}

// One unit over kMaxTracePath. Encoding and decoding together must refuse the request rather than
// pass a shortened path that names another file.
TEST(Protocol, TracePathTooLongForTheFieldIsRefusedNotCut) {
  ControlRequest request{Command::kTrace, FaultCall::kOpen, 0};
  request.tracePath = std::u16string(kMaxTracePath + 1, u'x');
  EXPECT_FALSE(DecodeRequest(EncodeRequest(request, 1)));
}

// Fields get distinct nonzero values, so a field that is dropped or swapped in encoding shows up.
// Both sizes have a bit above 32: 0x1'0000'0001 cut to 32 bits would read back as 1, and
// 0x2'0000'0003 as 3.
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
  // The last three values read back below as pending 6, delivered 8 and failed 2.
  reply.status.notify = {true, 6, 8, 2};
  // Read back as active, the path, 3 transfers, an sckHz of 2'000'000 and no error.
  reply.status.trace = {true, u"C:\\t\\\u00E9.vcd", 3, 2'000'000, TraceError::kNone};
  reply.status.adapter.flashTimeRefused = true;
  reply.status.adapter.image = {ImageState::kWrongSize, false, u"C:\\i.bin", 0x1'0000'0001u};
  reply.file = {ImageError::kWrongSize, 0x2'0000'0003u};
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
  EXPECT_EQ(back->status.notify.failed, 2u);
  EXPECT_TRUE(back->status.trace.active);
  EXPECT_EQ(back->status.trace.path, u"C:\\t\\\u00E9.vcd");
  EXPECT_EQ(back->status.trace.transfers, 3u);
  EXPECT_EQ(back->status.trace.sckHz, 2'000'000u);

  EXPECT_EQ(back->status.adapter.image.state, ImageState::kWrongSize);
  EXPECT_EQ(back->status.adapter.image.sizeFound, 0x1'0000'0001u);
  EXPECT_EQ(back->status.adapter.image.path, u"C:\\i.bin");
  EXPECT_TRUE(back->status.adapter.flashTimeRefused);
  EXPECT_EQ(back->file.error, ImageError::kWrongSize);
  EXPECT_EQ(back->file.sizeFound, 0x2'0000'0003u);

  // A copy with the trace inactive and kBadRate shows that the error code still travels when the
  // trace is off.
  ControlReply failed = reply;
  failed.status.trace = {false, u"x", 0, 0, TraceError::kBadRate};
  const auto refused = DecodeReply(EncodeReply(failed, 9));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status.trace.error, TraceError::kBadRate);
}

// Each lambda corrupts one field of a valid encoded reply, and decoding must fail for each one
// alone. Flags must be 0 or 1 (2, 3, 5 and 0xFFFFFFFF are refused). Counts stop at kMaxCount or
// kMaxPendingEvents, enums at their last value, path lengths at kMaxTracePath, and an sckHz of 999
// is refused.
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
      [](RawReply& r) { r.status.traceActive = 2; },
      [](RawReply& r) { r.status.traceError = 4; },
      [](RawReply& r) { r.status.tracePathLength = kMaxTracePath + 1; },
      [](RawReply& r) { r.status.traceSckHz = 999; },
      [](RawReply& r) { r.status.imageState = kImageStateLast + 1; },
      [](RawReply& r) { r.status.imageInSync = 2; },
      [](RawReply& r) { r.status.flashTimeRefused = 2; },
      [](RawReply& r) { r.status.imagePathLength = kMaxTracePath + 1; },
      [](RawReply& r) { r.fileError = kImageErrorLast + 1; },
  };
  for (Damage damage : damages) {
    // A fresh encoding for each damage, so only one field is out of range at a time.
    RawReply raw = EncodeReply(SampleReply(), 1);
    damage(raw);
    EXPECT_FALSE(DecodeReply(raw));
  }
}

// A plug queues one event only when unplugged, and an unplug only when plugged. A burst of n
// queues n only while a routine is registered. Fail, status and trace queue none.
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
      {{Command::kTrace}, false, true, 0},
  };
  for (const Case& c : cases) {
    // Default-built status and stats, so only plugged and registered differ between rows.
    AdapterStatus adapter;
    adapter.plugged = c.plugged;
    NotifyDispatcher::Stats notify;
    notify.registered = c.registered;
    EXPECT_EQ(EventsRequestWouldQueue(c.request, adapter, notify), c.events)
        << static_cast<int>(c.request.command) << " plugged " << c.plugged;
  }
}

// No suffix, or an empty one, gives the bare base name; otherwise the suffix follows a dot.
// Letters, digits, dots, underscores and hyphens up to 64 characters pass. A backslash, space,
// slash, '?' or 65 characters give no name.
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
