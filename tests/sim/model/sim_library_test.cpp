// The library as a whole: lyntosim's verbs, the events they raise, and
// routines that call back into the library while events keep coming.
#include "sim/model/sim_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace lyntosim {
namespace {

using namespace std::chrono_literals;

// Default SimConfig with only the plug state chosen; plugged defaults to true for the tests that
// start with the adapter present.
SimConfig Config(bool plugged = true) {
  SimConfig config;
  config.plugged = plugged;
  return config;
}

// Collects statuses delivered to a routine.
class Events {
 public:
  // The routine captures this, so each test cancels the registration with SetNotify(0, nullptr)
  // before its Events object goes away. The mutex guards seen_ because the routine runs on the
  // notification thread.
  NotifyDispatcher::Routine Routine() {
    return [this](std::uint32_t s) {
      std::lock_guard lock(mutex_);
      seen_.push_back(s);
      changed_.notify_all();
    };
  }
  // Waits up to 30 seconds for at least n statuses and returns a copy of all seen so far, which
  // after a timeout can hold fewer than n. Callers compare the whole vector, so a short one fails
  // the test instead of hanging it.
  std::vector<std::uint32_t> WaitFor(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 30s, [&] { return seen_.size() >= n; });
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint32_t> seen_;
};

// ChangePlug reports how many state changes it made. Plugging an adapter that is already plugged,
// or unplugging one that is unplugged, makes none and raises no event, so only the two real
// changes reach the routine, in order.
TEST(Library, PlugAndUnplugRaiseEventsOnlyOnChange) {
  SimLibrary library(Config());
  Events events;
  ASSERT_TRUE(library.SetNotify(0, events.Routine()));
  EXPECT_EQ(library.ChangePlug(PlugChange::kPlug).changes, 0u);
  EXPECT_EQ(library.ChangePlug(PlugChange::kUnplug).changes, 1u);
  EXPECT_EQ(library.ChangePlug(PlugChange::kUnplug).changes, 0u);
  const PlugOutcome reply = library.ChangePlug(PlugChange::kPlug);
  EXPECT_EQ(reply.changes, 1u);
  EXPECT_TRUE(reply.status.adapter.plugged);
  EXPECT_EQ(events.WaitFor(2), (std::vector<std::uint32_t>{kEventRemoved, kEventArrived}));
  library.SetNotify(0, nullptr);
}

// Unplugging closes the adapter, and Open stays refused with kUnplugged until the adapter is
// plugged back in.
TEST(Library, UnplugClosesTheAdapter) {
  SimLibrary library(Config());
  ASSERT_EQ(library.Open(0), OpenResult::kOpened);
  library.ChangePlug(PlugChange::kUnplug);
  EXPECT_FALSE(library.Status().adapter.open);
  EXPECT_EQ(library.Open(0), OpenResult::kUnplugged);
  library.ChangePlug(PlugChange::kPlug);
  EXPECT_EQ(library.Open(0), OpenResult::kOpened);
}

// A burst of n toggles the plug state n times and raises one event per toggle: first a removal if
// it started plugged, else an arrival. It ends in the starting state when n is even. For example,
// from plugged, 3 toggles give removed, arrived, removed and end unplugged.
TEST(Library, BurstAlternatesAndEndsByParity) {
  struct Case {
    bool startPlugged;
    std::uint32_t n;
    bool endPlugged;
    std::uint32_t firstEvent;
  };
  // 10000 toggles is even, so that row ends plugged; 4 from unplugged ends unplugged, and 1 from
  // unplugged ends plugged.
  const Case cases[] = {{true, 10000, true, kEventRemoved},
                        {false, 4, false, kEventArrived},
                        {true, 3, false, kEventRemoved},
                        {false, 1, true, kEventArrived}};
  for (const Case& c : cases) {
    SimLibrary library(Config(c.startPlugged));
    Events events;
    ASSERT_TRUE(library.SetNotify(0, events.Routine()));
    const PlugOutcome reply = library.ChangePlug(PlugChange::kBurst, c.n);
    EXPECT_EQ(reply.changes, c.n);
    EXPECT_EQ(reply.status.adapter.plugged, c.endPlugged);
    const std::vector<std::uint32_t> seen = events.WaitFor(c.n);
    ASSERT_EQ(seen.size(), c.n);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const std::uint32_t other = c.firstEvent == kEventArrived ? kEventRemoved : kEventArrived;
      ASSERT_EQ(seen[i], i % 2 == 0 ? c.firstEvent : other) << "event " << i;
    }
    library.SetNotify(0, nullptr);
  }
}

// The way the program uses the library: its routine reopens on arrival and
// closes on removal, straight from the notification thread, while the
// control side keeps changing the state.
TEST(Library, RoutineCallingBackIntoLibraryDoesNotDeadlock) {
  SimLibrary library(Config());
  std::atomic<std::uint32_t> calls{0};
  // On the notification thread, each arrival reopens and each removal closes, and every call also
  // reads Status. The library must therefore accept calls while it is delivering an event.
  ASSERT_TRUE(library.SetNotify(0, [&](std::uint32_t status) {
    if (status == kEventArrived) {
      library.Open(0);
    } else {
      library.Close(0);
    }
    library.Status();
    ++calls;
  }));
  std::thread control([&] {
    // Twenty bursts of 100 toggles make 2000 events. Each burst is even, so the adapter ends
    // plugged as it began, which the last check relies on.
    for (int i = 0; i < 20; ++i) library.ChangePlug(PlugChange::kBurst, 100);
  });
  // Streams at the same time without checking results, since the adapter can be closed or
  // unplugged between any two calls.
  std::thread caller([&] {
    std::uint8_t buffer[4] = {0x9F};
    for (int i = 0; i < 2000; ++i) {
      library.SetStream(0, 0x81);
      library.Stream(0, 0x80, sizeof buffer, buffer);
    }
  });
  control.join();
  caller.join();
  // ChangePlug returns before its events are delivered, so the routine may still be draining after
  // both threads have joined. This loop polls up to 30 seconds for all 2000 calls.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (calls < 2000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  // Cancelled before library and calls go out of scope, since the routine refers to both.
  library.SetNotify(0, nullptr);
  EXPECT_EQ(calls, 2000u);
  EXPECT_TRUE(library.Status().adapter.plugged);
}

// A program whose routine is slow, flooded with bursts: what waits for the
// routine stops at the bound, a request that would go past it is refused
// whole, and once the routine catches up requests are taken again.
TEST(Library, FloodOfEventsStopsAtTheBound) {
  SimLibrary library(Config());
  // entered tells the test that the routine holds the first event, and release keeps it there, so
  // every later event stays pending.
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<std::uint32_t> calls{0};
  // Only the first call blocks; every later call just counts.
  ASSERT_TRUE(library.SetNotify(0, [&](std::uint32_t) {
    if (calls++ == 0) {
      entered.set_value();
      released.wait();
    }
  }));
  constexpr std::uint32_t kQuarter = kMaxPendingEvents / 4;
  // After this first burst, one event is with the routine and kQuarter - 1 wait.
  PlugOutcome reply = library.ChangePlug(PlugChange::kBurst, kQuarter);
  entered.get_future().wait();  // the first event is with the routine, the rest wait

  // accepted already counts the first burst. Each further burst adds kQuarter pending events.
  // After the fourth, 4 * kQuarter - 1 are pending, which equals the expected kMaxPendingEvents -
  // 1 when the bound divides by four. A fifth burst would pass the bound, so it is refused whole.
  std::uint32_t accepted = 1;
  for (;;) {
    reply = library.ChangePlug(PlugChange::kBurst, kQuarter);
    ASSERT_LE(reply.status.notify.pending, kMaxPendingEvents);
    if (reply.refused) break;
    ASSERT_FALSE(reply.refused);
    // Ends the loop if no burst is ever refused.
    ASSERT_LT(++accepted, 10u) << "never refused";
  }
  EXPECT_EQ(accepted, 4u);
  EXPECT_EQ(reply.changes, 0u);
  // The accepted bursts made 4 * kQuarter toggles, an even count, so the adapter is plugged as at
  // the start, and the refused burst changed nothing.
  EXPECT_TRUE(reply.status.adapter.plugged) << "a refused burst changed the state";
  EXPECT_EQ(reply.status.notify.pending, kMaxPendingEvents - 1);

  // Exactly one more event fits.
  reply = library.ChangePlug(PlugChange::kUnplug);
  EXPECT_FALSE(reply.refused);
  EXPECT_EQ(reply.status.notify.pending, kMaxPendingEvents);
  // The bound is inclusive: the unplug brought pending to kMaxPendingEvents itself. This plug
  // would go past it, so it is refused and the adapter stays unplugged.
  reply = library.ChangePlug(PlugChange::kPlug);
  EXPECT_TRUE(reply.refused);
  EXPECT_FALSE(reply.status.adapter.plugged);
  // FailNext raises no event, so it is taken even with the queue full; its effect shows in index 3
  // of failuresPending, the kStream entry.
  library.FailNext(FaultCall::kStream, 1);
  EXPECT_EQ(library.Status().adapter.failuresPending[3], 1u)
      << "a request raising no event is never refused";

  // Lets the first call return; the routine then drains every pending event.
  release.set_value();
  const auto waitForCalls = [&](std::uint32_t n) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (calls < n && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    return calls == n;
  };
  // Only accepted requests reach the routine: four bursts of kQuarter plus the single unplug, 4 *
  // kQuarter + 1 calls. The refused burst and the refused plug are never delivered.
  EXPECT_TRUE(waitForCalls(4 * kQuarter + 1));
  // With the queue drained, requests are taken again, and this plug adds one more call.
  EXPECT_FALSE(library.ChangePlug(PlugChange::kPlug).refused);
  EXPECT_TRUE(waitForCalls(4 * kQuarter + 2));
  library.SetNotify(0, nullptr);
}

// An injected kNotify failure makes the next registration fail and leaves nothing registered. A
// cancel with nullptr succeeds even with a failure pending and does not consume it, so the count
// is still 1 afterwards. Registration on index 1 is refused.
TEST(Library, CancelAlwaysWorksRegistrationCanBeMadeToFail) {
  SimLibrary library(Config());
  Events events;
  library.FailNext(FaultCall::kNotify, 1);
  EXPECT_FALSE(library.SetNotify(0, events.Routine()));
  EXPECT_FALSE(library.Status().notify.registered);
  ASSERT_TRUE(library.SetNotify(0, events.Routine()));

  library.FailNext(FaultCall::kNotify, 1);
  EXPECT_TRUE(library.SetNotify(0, nullptr));
  EXPECT_FALSE(library.Status().notify.registered);
  EXPECT_EQ(library.Status().adapter.failuresPending[1], 1u) << "a cancel uses up no failure";
  EXPECT_FALSE(library.SetNotify(1, events.Routine()));
}

// The injected Open failure outlives the unplug and plug in between and hits the next Open, which
// fails once; the Open after it succeeds.
TEST(Library, FailOpenMakesReopenOnArrivalFail) {
  SimLibrary library(Config());
  ASSERT_EQ(library.Open(0), OpenResult::kOpened);
  library.ChangePlug(PlugChange::kUnplug);
  library.FailNext(FaultCall::kOpen, 1);
  library.ChangePlug(PlugChange::kPlug);
  EXPECT_EQ(library.Open(0), OpenResult::kInjectedFault);
  EXPECT_EQ(library.Open(0), OpenResult::kOpened);
}

}  // namespace
}  // namespace lyntosim
