// Whose turn it is in a holder's block: a request that was given up never
// runs, one already taken runs once, and a late reply is never taken for a
// later request's.
#include "sim/channel/control_exchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <stdexcept>
#include <thread>

namespace lyntosim {
namespace {

const ControlRequest kStatus{Command::kStatus};
const ControlRequest kUnplug{Command::kUnplug};
ControlRequest Burst(std::uint32_t n) { return {Command::kBurst, FaultCall::kOpen, n}; }

// A holder that records what it was asked to do; changes = the burst's count.
class FakeHolder {
 public:
  bool AnswerOne(ControlBlock& block) {
    return AnswerPosted(
        block,
        [this](const ControlRequest& request) {
          ++handled;
          lastCommand = request.command;
          lastTracePath = request.tracePath;
          if (throwNext.exchange(false)) throw std::bad_alloc();
          ControlReply reply;
          reply.changes = request.count;
          reply.status.processId = 42;
          reply.status.trace.path = request.tracePath;
          return reply;
        },
        [] {
          StatusReport status;
          status.processId = 42;
          return status;
        });
  }

  std::atomic<int> handled{0};
  std::atomic<bool> throwNext{false};
  Command lastCommand = Command::kStatus;
  std::u16string lastTracePath;
};

ControlBlock NewBlock() {
  ControlBlock block;
  std::memset(&block, 0, sizeof block);
  return block;
}

ExchangeState State(ControlBlock& block) { return LoadExchange(block).state; }

TEST(Exchange, WordKeepsSequenceAndState) {
  for (const Exchange e : {Exchange{0, ExchangeState::kIdle}, Exchange{1, ExchangeState::kPosted},
                           Exchange{kSequenceMask, ExchangeState::kAnswered},
                           Exchange{12345, ExchangeState::kTaken}}) {
    const Exchange back = UnpackExchange(PackExchange(e));
    EXPECT_EQ(back.sequence, e.sequence);
    EXPECT_EQ(back.state, e.state);
  }
}

TEST(Exchange, RequestAndReplyCarryTheSameNumber) {
  ControlBlock block = NewBlock();
  FakeHolder holder;
  RawReply raw{};
  for (std::uint32_t round = 1; round <= 3; ++round) {
    const auto sequence = PostRequest(block, Burst(round));
    ASSERT_TRUE(sequence);
    EXPECT_EQ(*sequence, round);
    EXPECT_EQ(CheckReply(block, *sequence, raw), ReplyCheck::kWaiting);
    ASSERT_TRUE(holder.AnswerOne(block));
    EXPECT_FALSE(holder.AnswerOne(block)) << "answered twice";
    ASSERT_EQ(CheckReply(block, *sequence, raw), ReplyCheck::kAnswered);
    EXPECT_EQ(raw.sequence, *sequence);
    EXPECT_EQ(raw.changes, round);
  }
  EXPECT_EQ(holder.handled, 3);
}

// The longest path fills the request's field and the reply's to the last unit.
TEST(Exchange, TracePathsCrossTheBlockWhole) {
  ControlBlock block = NewBlock();
  FakeHolder holder;
  std::u16string path = u"C:\\traces\\\u8F68\u8FF9-";
  path.resize(kMaxTracePath, u'x');
  path.back() = u'z';
  ControlRequest trace{Command::kTrace};
  trace.tracePath = path;
  const auto sequence = PostRequest(block, trace);
  ASSERT_TRUE(sequence);
  ASSERT_TRUE(holder.AnswerOne(block));
  EXPECT_EQ(holder.lastCommand, Command::kTrace);
  EXPECT_EQ(holder.lastTracePath, path);
  RawReply raw{};
  ASSERT_EQ(CheckReply(block, *sequence, raw), ReplyCheck::kAnswered);
  const auto reply = DecodeReply(raw);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status.trace.path, path);
}

TEST(Exchange, SequenceWrapsWithinItsBits) {
  ControlBlock block = NewBlock();
  block.exchange = PackExchange({kSequenceMask, ExchangeState::kAnswered});
  EXPECT_EQ(PostRequest(block, kStatus), 0u);
}

TEST(Exchange, WithdrawnRequestNeverRuns) {
  ControlBlock block = NewBlock();
  FakeHolder holder;
  const auto sequence = PostRequest(block, Burst(1000));
  ASSERT_TRUE(sequence);
  EXPECT_EQ(GiveUp(block, *sequence), GiveUpResult::kWithdrawn);
  // The holder wakes late, on the signal meant for it.
  EXPECT_FALSE(holder.AnswerOne(block));
  EXPECT_EQ(holder.handled, 0);

  const auto next = PostRequest(block, kStatus);
  ASSERT_TRUE(next);
  EXPECT_NE(*next, *sequence);
  ASSERT_TRUE(holder.AnswerOne(block));
  RawReply raw{};
  EXPECT_EQ(CheckReply(block, *next, raw), ReplyCheck::kAnswered);
  EXPECT_EQ(holder.handled, 1);
  EXPECT_EQ(holder.lastCommand, Command::kStatus);
}

// A client that ended after posting, before anyone waited for the answer:
// the next client takes its turn back, and that request never runs.
TEST(Exchange, RequestLeftPostedByAVanishedClientIsWithdrawn) {
  ControlBlock block = NewBlock();
  FakeHolder holder;
  ASSERT_TRUE(PostRequest(block, Burst(7)));
  const auto next = PostRequest(block, kUnplug);
  ASSERT_TRUE(next);
  ASSERT_TRUE(holder.AnswerOne(block));
  EXPECT_FALSE(holder.AnswerOne(block));
  EXPECT_EQ(holder.handled, 1);
  EXPECT_EQ(holder.lastCommand, Command::kUnplug);
}

// The holder took the request and is still carrying it out when its client
// gives up: it runs once, to its end; the next client waits for that, and
// does not take the late reply for its own.
TEST(Exchange, TakenRequestRunsOnceAndItsLateReplyIsNotTheNextOnes) {
  ControlBlock block = NewBlock();
  std::promise<void> entered, release;
  std::atomic<int> handled{0};
  const auto first = PostRequest(block, Burst(2));
  ASSERT_TRUE(first);
  std::thread holder([&] {
    AnswerPosted(
        block,
        [&](const ControlRequest& request) {
          ++handled;
          entered.set_value();
          release.get_future().wait();
          ControlReply reply;
          reply.changes = request.count;
          return reply;
        },
        [] { return StatusReport{}; });
  });
  entered.get_future().wait();
  EXPECT_EQ(GiveUp(block, *first), GiveUpResult::kTaken);
  EXPECT_EQ(State(block), ExchangeState::kTaken);
  EXPECT_FALSE(PostRequest(block, kStatus)) << "wrote over a request being carried out";

  release.set_value();
  holder.join();
  EXPECT_EQ(handled, 1);
  RawReply raw{};
  const auto next = PostRequest(block, kStatus);
  ASSERT_TRUE(next);
  EXPECT_EQ(CheckReply(block, *next, raw), ReplyCheck::kWaiting)
      << "the first request's reply was taken for the second's";
}

TEST(Exchange, GiveUpAfterTheAnswerCameIn) {
  ControlBlock block = NewBlock();
  FakeHolder holder;
  const auto sequence = PostRequest(block, Burst(3));
  ASSERT_TRUE(holder.AnswerOne(block));
  EXPECT_EQ(GiveUp(block, *sequence), GiveUpResult::kAnswered);
}

TEST(Exchange, SomeoneElseWritingIsNoticed) {
  ControlBlock block = NewBlock();
  FakeHolder holder;
  const auto sequence = PostRequest(block, kStatus);
  ASSERT_TRUE(holder.AnswerOne(block));
  RawReply raw{};

  // The reply's own number disagrees with the word's.
  block.reply.sequence = *sequence + 1;
  EXPECT_EQ(CheckReply(block, *sequence, raw), ReplyCheck::kLost);
  // The word moved on to another number.
  block.exchange = PackExchange({*sequence + 5, ExchangeState::kPosted});
  EXPECT_EQ(CheckReply(block, *sequence, raw), ReplyCheck::kLost);
  EXPECT_EQ(GiveUp(block, *sequence), GiveUpResult::kLost);
}

TEST(Exchange, HolderAnswersBadAndFailingRequestsWithoutThrowing) {
  ControlBlock block = NewBlock();
  FakeHolder holder;
  RawReply raw{};

  // Out of range.
  auto sequence = PostRequest(block, kStatus);
  block.request.command = 99;
  ASSERT_TRUE(holder.AnswerOne(block));
  ASSERT_EQ(CheckReply(block, *sequence, raw), ReplyCheck::kAnswered);
  EXPECT_EQ(raw.result, static_cast<std::uint32_t>(ReplyResult::kBadRequest));
  EXPECT_EQ(raw.status.processId, 42u);

  // A request whose own number is not the posted one: half written.
  sequence = PostRequest(block, Burst(5));
  block.request.sequence = *sequence - 1;
  ASSERT_TRUE(holder.AnswerOne(block));
  ASSERT_EQ(CheckReply(block, *sequence, raw), ReplyCheck::kAnswered);
  EXPECT_EQ(raw.result, static_cast<std::uint32_t>(ReplyResult::kBadRequest));

  // The handler throws (out of memory, say).
  holder.throwNext = true;
  sequence = PostRequest(block, Burst(5));
  ASSERT_TRUE(holder.AnswerOne(block));
  ASSERT_EQ(CheckReply(block, *sequence, raw), ReplyCheck::kAnswered);
  EXPECT_EQ(raw.result, static_cast<std::uint32_t>(ReplyResult::kFailed));
  EXPECT_EQ(raw.status.processId, 42u);
  EXPECT_EQ(holder.handled, 1) << "bad requests reached the handler";

  // And the next one is carried out as usual.
  sequence = PostRequest(block, Burst(6));
  ASSERT_TRUE(holder.AnswerOne(block));
  ASSERT_EQ(CheckReply(block, *sequence, raw), ReplyCheck::kAnswered);
  EXPECT_EQ(raw.result, static_cast<std::uint32_t>(ReplyResult::kOk));
  EXPECT_EQ(raw.changes, 6u);
}

// Clients that give up at every possible moment while a holder keeps
// answering: every request runs at most once, and every reply a client
// accepts is its own.
TEST(Exchange, ImpatientClientsAgainstABusyHolder) {
  ControlBlock block = NewBlock();
  std::atomic<bool> stop{false};
  std::atomic<std::uint32_t> runs{0}, ranTwice{0};
  std::atomic<std::uint32_t> lastRun{0};
  std::thread holder([&] {
    while (!stop) {
      AnswerPosted(
          block,
          [&](const ControlRequest& request) {
            // Each request's count is unique: seeing one again means it ran twice.
            if (lastRun.exchange(request.count) == request.count) ++ranTwice;
            ++runs;
            ControlReply reply;
            reply.changes = request.count;
            return reply;
          },
          [] { return StatusReport{}; });
    }
  });
  constexpr std::uint32_t kRequests = 5000;
  std::uint32_t answered = 0, withdrawn = 0, taken = 0, wrong = 0;
  for (std::uint32_t i = 1; i <= kRequests; ++i) {
    const auto sequence = PostRequest(block, Burst(i));
    if (!sequence) {  // the holder is still on a given-up request
      --i;
      std::this_thread::yield();
      continue;
    }
    RawReply raw{};
    ReplyCheck check = ReplyCheck::kWaiting;
    // Every third client is patient; the others give up at once or soon.
    const std::uint32_t patience = i % 3 == 0 ? 1'000'000 : i % 5;
    for (std::uint32_t spin = 0; spin < patience && check == ReplyCheck::kWaiting; ++spin) {
      check = CheckReply(block, *sequence, raw);
      if (check == ReplyCheck::kWaiting) std::this_thread::yield();
    }
    if (check == ReplyCheck::kWaiting) {
      switch (GiveUp(block, *sequence)) {
        case GiveUpResult::kWithdrawn:
          ++withdrawn;
          continue;
        case GiveUpResult::kTaken:
          ++taken;
          continue;
        case GiveUpResult::kAnswered:
          check = CheckReply(block, *sequence, raw);
          break;
        case GiveUpResult::kLost:
          check = ReplyCheck::kLost;
          break;
      }
    }
    // Not asserted here: the holder thread must be stopped first.
    if (check != ReplyCheck::kAnswered || raw.changes != i) ++wrong;
    ++answered;
  }
  while (LoadExchange(block).state == ExchangeState::kTaken) std::this_thread::yield();
  stop = true;
  holder.join();
  EXPECT_EQ(wrong, 0u) << "a client took another request's reply, or lost its own";
  EXPECT_EQ(ranTwice, 0u);
  EXPECT_EQ(runs, answered + taken) << "a withdrawn request ran, or a taken one did not";
  EXPECT_EQ(answered + withdrawn + taken, kRequests);
  EXPECT_GT(answered, 0u);
  EXPECT_GT(withdrawn + taken, 0u) << "no client gave up: the test proves nothing";
}

}  // namespace
}  // namespace lyntosim
