#include "sim/model/notify_dispatcher.h"

#include <limits>
#include <utility>

namespace lyntosim {

NotifyDispatcher::~NotifyDispatcher() { Cancel(); }

void NotifyDispatcher::Register(Routine routine) {
  std::lock_guard lock(mutex_);
  // The thread first: if it cannot start, nothing has changed.
  if (!thread_.joinable()) {
    thread_ = std::thread(&NotifyDispatcher::Run, this, generation_);
  }
  routine_ = std::move(routine);
  changed_.notify_all();
}

void NotifyDispatcher::Cancel() {
  std::thread finishing;
  {
    std::lock_guard lock(mutex_);
    routine_ = nullptr;
    queue_.clear();
    ++generation_;
    changed_.notify_all();
    if (thread_.joinable()) {
      if (thread_.get_id() == std::this_thread::get_id()) {
        // Cancelled from inside the routine: this thread stops by itself
        // once the routine returns.
        thread_.detach();
        return;
      }
      finishing = std::move(thread_);
    }
  }
  if (finishing.joinable()) finishing.join();
  // A thread detached by an earlier cancel from inside its routine may still
  // be in that call, unless that call is the one cancelling now.
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return caller_ == std::thread::id() || caller_ == self; });
}

bool NotifyDispatcher::Post(std::uint32_t status) {
  std::lock_guard lock(mutex_);
  if (!routine_) return true;
  if (queue_.size() >= capacity_) return false;
  queue_.push_back(status);
  changed_.notify_all();
  return true;
}

std::uint32_t NotifyDispatcher::Room() const {
  std::lock_guard lock(mutex_);
  if (!routine_) return std::numeric_limits<std::uint32_t>::max();
  return queue_.size() >= capacity_ ? 0 : capacity_ - static_cast<std::uint32_t>(queue_.size());
}

NotifyDispatcher::Stats NotifyDispatcher::GetStats() const {
  std::lock_guard lock(mutex_);
  return Stats{static_cast<bool>(routine_), static_cast<std::uint32_t>(queue_.size()), delivered_,
               failed_};
}

void NotifyDispatcher::Run(std::uint64_t generation) {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] {
      return generation_ != generation || (!queue_.empty() && caller_ == std::thread::id());
    });
    if (generation_ != generation) break;
    Deliver(lock);
  }
}

void NotifyDispatcher::Deliver(std::unique_lock<std::mutex>& lock) {
  const std::uint32_t status = queue_.front();
  queue_.pop_front();
  caller_ = std::this_thread::get_id();
  bool done = false;
  // An exception leaving this thread would end the whole program: whatever
  // the copy or the routine throws ends only this one delivery.
  try {
    Routine routine = routine_;  // released at the end of this block, before the lock is retaken
    lock.unlock();
    routine(status);
    done = true;
  } catch (...) {
  }
  if (!lock.owns_lock()) lock.lock();
  caller_ = std::thread::id();
  ++(done ? delivered_ : failed_);
  changed_.notify_all();
}

}  // namespace lyntosim
