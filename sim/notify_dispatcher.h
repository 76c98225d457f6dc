// Delivers plug/unplug events to the program's notification routine from a
// thread of its own, one at a time, in the order they were posted.
//
// The thread starts when a routine is registered and stops when it is
// cancelled. No lock is held while the routine runs, so the routine may call
// back into the library, including Register and Cancel.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lyntosim {

class NotifyDispatcher {
 public:
  using Routine = std::function<void(std::uint32_t status)>;

  struct Stats {
    bool registered = false;
    std::uint32_t pending = 0;    // posted, not yet delivered
    std::uint32_t delivered = 0;  // calls of a routine so far (wraps)
  };

  NotifyDispatcher() = default;
  NotifyDispatcher(const NotifyDispatcher&) = delete;
  NotifyDispatcher& operator=(const NotifyDispatcher&) = delete;
  ~NotifyDispatcher();

  // Installs routine (replacing any other; events still pending go to the
  // new one) and makes sure the delivery thread runs. routine must not be empty.
  void Register(Routine routine);

  // Removes the routine and drops pending events. On return no call of a
  // routine is running or will start, so the caller may unload the code.
  // Called from inside the routine itself it cannot wait for that call: it
  // returns at once, and the call in progress is the last one.
  void Cancel();

  // Queues status for the routine; dropped when none is registered.
  void Post(std::uint32_t status);

  Stats GetStats() const;

 private:
  void Run(std::uint64_t generation);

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
};

}  // namespace lyntosim
