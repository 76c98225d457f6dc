// Delivers plug/unplug events to the program's notification routine from a
// thread of its own, one at a time, in the order they were posted.
//
// The thread starts when a routine is registered and stops when it is
// cancelled. No lock is held while the routine runs, so the routine may call
// back into the library, including Register and Cancel.
//
// At most a fixed number of events wait (kMaxPendingEvents unless a test
// chooses otherwise): a program whose routine is slow must not have its
// memory eaten by events it has not taken yet. Nothing thrown on the delivery
// thread leaves it; a failed call is counted and the next event goes on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lyntosim {

// One maximal burst fits into an empty queue; about 4 MB of events.
inline constexpr std::uint32_t kMaxPendingEvents = 1'000'000;

class NotifyDispatcher {
 public:
  using Routine = std::function<void(std::uint32_t status)>;

  struct Stats {
    bool registered = false;
    std::uint32_t pending = 0;    // posted, not yet delivered
    std::uint32_t delivered = 0;  // calls of a routine so far (wraps)
    std::uint32_t failed = 0;     // deliveries that threw instead (wraps)
  };

  explicit NotifyDispatcher(std::uint32_t capacity = kMaxPendingEvents) : capacity_(capacity) {}
  NotifyDispatcher(const NotifyDispatcher&) = delete;
  NotifyDispatcher& operator=(const NotifyDispatcher&) = delete;
  ~NotifyDispatcher();

  // Installs routine (replacing any other; events still pending go to the
  // new one) and makes sure the delivery thread runs. routine must not be empty.
  // Throws (std::system_error) when the thread cannot be started; then
  // nothing has changed.
  void Register(Routine routine);

  // Removes the routine and drops pending events. On return no call of a
  // routine is running or will start, so the caller may unload the code.
  // Called from inside the routine itself it cannot wait for that call: it
  // returns at once, and the call in progress is the last one.
  void Cancel();

  // Queues status for the routine; dropped when none is registered. False,
  // and nothing queued, when capacity events are waiting already.
  bool Post(std::uint32_t status);

  // How many more events Post would queue now; with no routine registered
  // every event is dropped, so there is no limit.
  std::uint32_t Room() const;

  Stats GetStats() const;

 private:
  void Run(std::uint64_t generation);
  void Deliver(std::unique_lock<std::mutex>& lock);

  const std::uint32_t capacity_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Routine routine_;
  std::deque<std::uint32_t> queue_;
  std::thread thread_;
  // Each delivery thread serves one generation; Cancel starts a new one, so
  // a thread that is winding down never delivers another event.
  std::uint64_t generation_ = 0;
  std::thread::id caller_;  // the thread running a routine, if any
  std::uint32_t delivered_ = 0;
  std::uint32_t failed_ = 0;
};

}  // namespace lyntosim
