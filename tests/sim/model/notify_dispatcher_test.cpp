// Delivery of events to the notification routine: its own thread, order,
// replacement, and what cancelling guarantees.
#include "sim/model/notify_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lyntosim {
namespace {

using namespace std::chrono_literals;

// What a routine saw, safe to read from the test thread.
class Recorder {
 public:
  void Add(std::uint32_t status) {
    std::lock_guard lock(mutex_);
    statuses_.push_back(status);
    threads_.push_back(std::this_thread::get_id());
    changed_.notify_all();
  }
  // Waits (bounded, so a fault fails instead of hanging) for n calls.
  bool WaitFor(std::size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [&] { return statuses_.size() >= n; });
  }
  std::vector<std::uint32_t> Statuses() {
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  NotifyDispatcher::Routine Routine() {
    return [this](std::uint32_t s) { Add(s); };
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint32_t> statuses_;
  std::vector<std::thread::id> threads_;
};

// A routine that stays inside its first call until released.
class Gate {
 public:
  void Enter() {
    entered_.set_value();
    released_.get_future().wait();
  }
  void WaitEntered() { entered_.get_future().wait(); }
  void Release() { released_.set_value(); }

 private:
  std::promise<void> entered_;
  std::promise<void> released_;
};

TEST(Dispatcher, DeliversInOrderOnItsOwnThread) {
  Recorder recorder;
  NotifyDispatcher dispatcher;
  dispatcher.Register(recorder.Routine());
  std::vector<std::uint32_t> sent;
  for (std::uint32_t i = 0; i < 10000; ++i) {
    sent.push_back(i % 2 ? 3 : 0);
    dispatcher.Post(sent.back());
  }
  ASSERT_TRUE(recorder.WaitFor(sent.size()));
  EXPECT_EQ(recorder.Statuses(), sent);
  for (std::thread::id id : recorder.Threads()) ASSERT_NE(id, std::this_thread::get_id());
  dispatcher.Cancel();
  EXPECT_EQ(dispatcher.GetStats().delivered, 10000u);
}

TEST(Dispatcher, EventsWithoutRoutineAreDropped) {
  Recorder recorder;
  NotifyDispatcher dispatcher;
  dispatcher.Post(0);
  dispatcher.Register(recorder.Routine());
  dispatcher.Post(3);
  ASSERT_TRUE(recorder.WaitFor(1));
  dispatcher.Cancel();
  dispatcher.Post(0);
  EXPECT_EQ(recorder.Statuses(), (std::vector<std::uint32_t>{3}));
  EXPECT_FALSE(dispatcher.GetStats().registered);
  EXPECT_EQ(dispatcher.GetStats().pending, 0u);
}

TEST(Dispatcher, RegisterReplacesRoutine) {
  Recorder first, second;
  NotifyDispatcher dispatcher;
  dispatcher.Register(first.Routine());
  dispatcher.Post(3);
  ASSERT_TRUE(first.WaitFor(1));
  dispatcher.Register(second.Routine());
  dispatcher.Post(0);
  ASSERT_TRUE(second.WaitFor(1));
  dispatcher.Cancel();
  EXPECT_EQ(first.Statuses(), (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(second.Statuses(), (std::vector<std::uint32_t>{0}));
}

TEST(Dispatcher, CancelWaitsForCallInProgressAndDropsTheRest) {
  Gate gate;
  std::atomic<int> calls{0};
  std::atomic<bool> cancelStarted{false}, cancelReturned{false}, returnedDuringCall{false};
  NotifyDispatcher dispatcher;
  dispatcher.Register([&](std::uint32_t) {
    if (++calls > 1) return;
    gate.Enter();
    // Give a cancel that does not wait every chance to return meanwhile.
    while (!cancelStarted) std::this_thread::yield();
    std::this_thread::sleep_for(50ms);
    returnedDuringCall = cancelReturned.load();
  });
  for (int i = 0; i < 100; ++i) dispatcher.Post(0);
  gate.WaitEntered();
  std::thread canceller([&] {
    cancelStarted = true;
    dispatcher.Cancel();
    cancelReturned = true;
  });
  gate.Release();
  canceller.join();
  EXPECT_FALSE(returnedDuringCall) << "Cancel returned while the routine was running";
  EXPECT_EQ(calls, 1) << "events queued before the cancel were delivered after it";
  dispatcher.Post(3);
  EXPECT_EQ(calls, 1);
}

TEST(Dispatcher, RoutineMayCancelItself) {
  std::atomic<int> calls{0};
  std::promise<void> done;
  NotifyDispatcher dispatcher;
  dispatcher.Register([&](std::uint32_t) {
    ++calls;
    dispatcher.Cancel();  // must not wait for itself
    done.set_value();
  });
  dispatcher.Post(0);
  dispatcher.Post(3);
  ASSERT_EQ(done.get_future().wait_for(30s), std::future_status::ready);
  dispatcher.Cancel();  // from outside: waits for the detached call to end
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(dispatcher.GetStats().registered);
}

TEST(Dispatcher, RoutineMayReplaceItselfAndCancelAgain) {
  Recorder after;
  std::atomic<int> calls{0};
  NotifyDispatcher dispatcher;
  dispatcher.Register([&](std::uint32_t) {
    if (++calls > 1) return;
    dispatcher.Cancel();
    dispatcher.Register(after.Routine());
    dispatcher.Post(3);
    dispatcher.Cancel();  // on another delivery thread now, still must not wait for us
    dispatcher.Register(after.Routine());
    dispatcher.Post(0);
  });
  dispatcher.Post(3);
  ASSERT_TRUE(after.WaitFor(1));
  dispatcher.Cancel();
  EXPECT_EQ(after.Statuses(), (std::vector<std::uint32_t>{0}));
}

TEST(Dispatcher, NoMoreThanCapacityEventsWait) {
  Gate gate;
  Recorder recorder;
  std::atomic<bool> first{true};
  NotifyDispatcher dispatcher(10);
  EXPECT_EQ(dispatcher.Room(), std::numeric_limits<std::uint32_t>::max())
      << "without a routine events are dropped, not queued";
  EXPECT_TRUE(dispatcher.Post(0));
  dispatcher.Register([&](std::uint32_t s) {
    if (first.exchange(false)) gate.Enter();
    recorder.Add(s);
  });
  ASSERT_TRUE(dispatcher.Post(100));
  gate.WaitEntered();  // that one is being delivered, no longer waiting
  for (std::uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(dispatcher.Room(), 10 - i);
    ASSERT_TRUE(dispatcher.Post(i));
  }
  EXPECT_EQ(dispatcher.Room(), 0u);
  EXPECT_FALSE(dispatcher.Post(11));
  EXPECT_EQ(dispatcher.GetStats().pending, 10u);
  gate.Release();
  ASSERT_TRUE(recorder.WaitFor(11));
  EXPECT_EQ(recorder.Statuses(), (std::vector<std::uint32_t>{100, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(dispatcher.Post(12)) << "room again once delivered";
  ASSERT_TRUE(recorder.WaitFor(12));
  dispatcher.Cancel();
}

// Whatever the routine throws must not reach the delivery thread's end,
// which would end the whole program: the call counts as failed and the next
// event is delivered as usual.
TEST(Dispatcher, ThrowingRoutineCostsOnlyThatCall) {
  Recorder recorder;
  NotifyDispatcher dispatcher;
  dispatcher.Register([&](std::uint32_t s) {
    if (s == 0) throw std::runtime_error("routine failed");
    recorder.Add(s);
  });
  for (std::uint32_t s : {0u, 3u, 0u, 3u}) dispatcher.Post(s);
  ASSERT_TRUE(recorder.WaitFor(2));
  dispatcher.Post(5);
  ASSERT_TRUE(recorder.WaitFor(3));
  dispatcher.Cancel();  // waits for the last call to be counted
  EXPECT_EQ(recorder.Statuses(), (std::vector<std::uint32_t>{3, 3, 5}));
  const NotifyDispatcher::Stats stats = dispatcher.GetStats();
  EXPECT_EQ(stats.failed, 2u);
  EXPECT_EQ(stats.delivered, 3u);
}

TEST(Dispatcher, RegisterAfterCancelStartsAgain) {
  Recorder recorder;
  NotifyDispatcher dispatcher;
  for (int round = 0; round < 20; ++round) {
    dispatcher.Register(recorder.Routine());
    dispatcher.Post(static_cast<std::uint32_t>(round));
    ASSERT_TRUE(recorder.WaitFor(static_cast<std::size_t>(round) + 1));
    dispatcher.Cancel();
  }
  EXPECT_EQ(recorder.Statuses().size(), 20u);
}

}  // namespace
}  // namespace lyntosim
