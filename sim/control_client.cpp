/*
 * Carries one control request from lyntosim to every process that holds the library on a channel.
 * SendControlRequest opens and checks the channel's directory section and takes the channel's
 * named mutex for the whole round. It then opens, through OpenHolder, each distinct live holder
 * the directory lists. For event-raising commands with several holders, it first asks every holder
 * for its status, so a request that would overflow any queue is sent to none. RunExchange posts
 * the request into a holder's block, signals it and polls for the reply until a deadline,
 * withdrawing the request if that runs out. Handle, View and LockGuard undo their resource on
 * every early return.
 */
#include "sim/control_client.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "sim/control_exchange.h"
#include "sim/holder_trace_path.h"
#include "sim/lyntosim_cli.h"

namespace lyntosim {

namespace {

// Owns one Win32 handle and closes it on destruction. release() hands the handle on without
// closing it, which is how OpenHolder moves handles into a Holder.
class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h_) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  HANDLE release() { return std::exchange(h_, nullptr); }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_;
};

// Owns one mapped view and unmaps it on destruction; release() gives up ownership the same way
// Handle does.
class View {
 public:
  explicit View(void* p) : p_(p) {}
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  ~View() {
    if (p_) UnmapViewOfFile(p_);
  }
  void* get() const { return p_; }
  void* release() { return std::exchange(p_, nullptr); }

 private:
  void* p_;
};

// Holds the channel's mutex for one round; an abandoned mutex counts as ours.
class LockGuard {
 public:
  LockGuard(HANDLE mutex, DWORD timeoutMs) : mutex_(mutex) {
    const DWORD r = WaitForSingleObject(mutex_, timeoutMs);
    // WAIT_ABANDONED still grants ownership: the previous owner ended while holding the mutex. A
    // timeout or a failed wait leaves owned_ false, so the destructor does not release a mutex
    // this object never got.
    owned_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
  ~LockGuard() {
    if (owned_) ReleaseMutex(mutex_);
  }
  bool owned() const { return owned_; }

 private:
  HANDLE mutex_;
  bool owned_ = false;
};

// Lets plain uint32 fields in shared memory be loaded atomically, so an acquire load pairs with
// the other process's release store.
std::atomic_ref<std::uint32_t> Field(std::uint32_t& field) {
  return std::atomic_ref<std::uint32_t>(field);
}

// A holder creates its block first and marks it ready (the magic number,
// written last) once its events exist: give it a moment to get there.
bool WaitUntilReady(std::uint32_t& magic) {
  // Polls up to 100 times, 10 ms apart, which is about one second, and stops early once magic is
  // nonzero. It only reports nonzero; callers compare the value against the expected magic
  // themselves.
  for (int i = 0; i < 100 && Field(magic).load(std::memory_order_acquire) == 0; ++i) Sleep(10);
  return Field(magic).load(std::memory_order_acquire) != 0;
}

struct Failure {
  ClientError error;
  std::string message;
};

// One program's block and events, open for this round.
struct Holder {
  std::uint32_t processId;
  Handle section;
  View view;
  Handle requestEvent;
  Handle replyEvent;
  // Valid only while view stays mapped; the view spans exactly sizeof(ControlBlock).
  ControlBlock& block() const { return *static_cast<ControlBlock*>(view.get()); }
};

// nullptr when the process has gone (or its objects are not ours).
std::unique_ptr<Holder> OpenHolder(const ChannelNames& names, std::uint32_t processId) {
  const HolderNames own = names.Holder(processId);
  Handle section(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, own.section.c_str()));
  if (!section) return nullptr;
  View view(
      MapViewOfFile(section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ControlBlock)));
  if (!view.get()) return nullptr;
  auto& block = *static_cast<ControlBlock*>(view.get());
  // Magic is loaded with acquire before version. The holder writes version and then release-stores
  // magic, so a relaxed load of version is enough once magic is seen.
  if (!WaitUntilReady(block.magic) ||
      Field(block.magic).load(std::memory_order_acquire) != kControlMagic ||
      Field(block.version).load(std::memory_order_relaxed) != kControlVersion) {
    return nullptr;
  }
  // Section and view move out of the locals here. If an OpenEventW below fails, the nullptr return
  // destroys the Holder, which closes and unmaps everything already opened.
  auto holder = std::unique_ptr<Holder>(new Holder{
      processId, Handle(section.release()), View(view.release()),
      Handle(OpenEventW(EVENT_MODIFY_STATE, FALSE, own.requestEvent.c_str())),
      Handle(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, own.replyEvent.c_str()))});
  if (!holder->requestEvent || !holder->replyEvent) return nullptr;
  return holder;
}

std::string InProcess(const Holder& holder) {
  return "LYNTOX.DLL in process " + std::to_string(holder.processId);
}

// One request to one holder, and its reply.
std::variant<ControlReply, Failure> RunExchange(const Holder& holder, const ControlRequest& request,
                                                DWORD timeoutMs) {
  // A single deadline covers both posting and waiting. For example, a timeout of 5000 started at
  // tick 1000 gives a deadline of 6000, and at tick 5990 left() returns 10; past the deadline it
  // returns 0.
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  const auto left = [&] {
    const ULONGLONG now = GetTickCount64();
    return now < deadline ? static_cast<DWORD>(deadline - now) : DWORD{0};
  };
  const std::string within = " within " + std::to_string(timeoutMs) + " ms";
  // The slot is still taken while the holder carries out a request whose
  // client gave up on it: wait for that to end rather than write over it.
  std::optional<std::uint32_t> sequence;
  // PostRequest yields a sequence only when it claims the slot. A reply from the holder is what
  // frees the slot, so the wait is on the reply event, capped at 20 ms so the deadline is still
  // checked.
  while (!(sequence = PostRequest(holder.block(), request))) {
    if (left() == 0) {
      return Failure{ClientError::kNoAnswer,
                     InProcess(holder) + " is still busy with an earlier request; try again."};
    }
    WaitForSingleObject(holder.replyEvent.get(), std::min<DWORD>(left(), 20));
  }
  // The holder is woken only after the request is fully posted.
  SetEvent(holder.requestEvent.get());
  for (;;) {
    RawReply raw{};
    ReplyCheck check = CheckReply(holder.block(), *sequence, raw);
    // GiveUp runs only when no reply has come and the deadline has passed; its result decides
    // whether the request may still run.
    if (check == ReplyCheck::kWaiting && left() == 0) {
      switch (GiveUp(holder.block(), *sequence)) {
        case GiveUpResult::kWithdrawn:
          return Failure{ClientError::kNoAnswer, InProcess(holder) + " did not take the request" +
                                                     within +
                                                     "; it was withdrawn and will not "
                                                     "be carried out."};
        case GiveUpResult::kTaken:
          return Failure{ClientError::kNoAnswer,
                         InProcess(holder) + " took the request but did not finish it" + within +
                             "; it will still be carried out, once."};
        case GiveUpResult::kAnswered:
          // A reply came in between the last check and the give-up: it is read again and decoded
          // below like any other reply.
          check = CheckReply(holder.block(), *sequence, raw);
          break;
        case GiveUpResult::kLost:
          check = ReplyCheck::kLost;
          break;
      }
    }
    // A lost result from either CheckReply or GiveUp ends the exchange as kBadReply.
    if (check == ReplyCheck::kLost) {
      return Failure{ClientError::kBadReply, "Something else wrote to the channel of process " +
                                                 std::to_string(holder.processId) +
                                                 "; the request's fate is unknown."};
    }
    if (check == ReplyCheck::kAnswered) {
      const auto reply = DecodeReply(raw);
      if (!reply) {
        return Failure{ClientError::kBadReply, InProcess(holder) +
                                                   " gave an answer that makes "
                                                   "no sense."};
      }
      return *reply;
    }
    // The wait is capped at 50 ms, so polling goes on even if a signal is missed. Once left() is 0
    // this wait returns at once, and the next pass gives up.
    WaitForSingleObject(holder.replyEvent.get(), std::min<DWORD>(left(), 50));
  }
}

// What a reply other than kOk means for the user, or nullopt for kOk.
std::optional<Failure> Refusal(const ControlRequest& request, const ControlReply& reply) {
  switch (reply.result) {
    case ReplyResult::kOk:
      return std::nullopt;
    case ReplyResult::kQueueFull:
      return Failure{ClientError::kRefused, QueueFullMessage(request, reply.status)};
    case ReplyResult::kFailed:
      // The process id comes from the reply's status, which the server fills in with its own
      // process id.
      return Failure{ClientError::kRefused,
                     "LYNTOX.DLL in process " + std::to_string(reply.status.processId) +
                         " could not carry out the request (out of memory?)."};
    case ReplyResult::kBadRequest:
      break;
  }
  return Failure{ClientError::kBadReply, "LYNTOX.DLL refused the request."};
}

ClientResult Fail(ClientError error, std::string message, std::vector<ControlReply> replies = {}) {
  ClientResult result;
  result.error = error;
  result.message = std::move(message);
  result.replies = std::move(replies);
  return result;
}

}  // namespace

ClientResult SendControlRequest(const ChannelNames& names, const ControlRequest& request,
                                std::uint32_t timeoutMs) {
  // Each wchar_t is cast to char; the result is used only in messages.
  const std::string channel(names.directory.begin(), names.directory.end());
  Handle section(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, names.directory.c_str()));
  if (!section) {
    return Fail(ClientError::kNoLibrary,
                "No program in this session has LYNTOX.DLL loaded and in use (channel " + channel +
                    " not found).");
  }
  View view(
      MapViewOfFile(section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ChannelDirectory)));
  auto* directory = static_cast<ChannelDirectory*>(view.get());
  // A section whose magic is still zero after about a second is reported as not yet set up, rather
  // than as someone else's section.
  if (directory && !WaitUntilReady(directory->magic)) {
    return Fail(ClientError::kNoLibrary,
                "LYNTOX.DLL is still setting up channel " + channel + "; try again.");
  }
  if (!directory || Field(directory->magic).load(std::memory_order_acquire) != kDirectoryMagic ||
      Field(directory->version).load(std::memory_order_relaxed) != kControlVersion) {
    return Fail(ClientError::kBadChannel,
                "The channel " + channel + " exists but does not belong to LYNTOX.DLL.");
  }
  // CreateMutexW opens the existing mutex or creates one if none exists. With initial owner FALSE,
  // ownership comes only from LockGuard's wait, which uses the same timeout. The lock keeps
  // concurrent lyntosim runs from interleaving their rounds.
  Handle mutex(CreateMutexW(nullptr, FALSE, names.lock.c_str()));
  if (!mutex) return Fail(ClientError::kBadChannel, "The channel " + channel + " is incomplete.");
  LockGuard lock(mutex.get(), timeoutMs);
  if (!lock.owned()) {
    return Fail(ClientError::kBusy, "Another lyntosim kept the channel busy; try again.");
  }

  // The listed holders still alive; one whose process ended has no block.
  std::vector<std::unique_ptr<Holder>> holders;
  std::vector<std::uint32_t> seen;
  // A zero slot is empty. A process listed twice gets only one request. A holder whose block
  // cannot be opened is dropped without an error.
  for (std::uint32_t& slot : directory->holders) {
    const std::uint32_t processId = Field(slot).load(std::memory_order_acquire);
    if (processId == 0 || std::ranges::find(seen, processId) != seen.end()) continue;
    seen.push_back(processId);
    if (auto holder = OpenHolder(names, processId)) holders.push_back(std::move(holder));
  }
  if (holders.empty()) {
    return Fail(ClientError::kNoLibrary,
                "No program in this session has LYNTOX.DLL loaded and in use (channel " + channel +
                    " has no holder left).");
  }

  // A request that raises events goes to no holder unless all have room.
  const ControlRequest status{Command::kStatus};
  const bool raisesEvents = request.command == Command::kPlug ||
                            request.command == Command::kUnplug ||
                            request.command == Command::kBurst;
  // With a single holder, no pre-check is needed: the holder refuses with kQueueFull itself, and
  // Refusal reports it.
  if (raisesEvents && holders.size() > 1) {
    for (const auto& holder : holders) {
      auto answer = RunExchange(*holder, status, timeoutMs);
      if (auto* failure = std::get_if<Failure>(&answer))
        return Fail(failure->error, failure->message);
      const ControlReply& reply = std::get<ControlReply>(answer);
      const std::uint32_t events =
          EventsRequestWouldQueue(request, reply.status.adapter, reply.status.notify);
      // The sum is widened to 64 bits so it cannot wrap. If a holder is 3 events short of the
      // maximum and the request would queue 4, the whole request is refused before any holder gets
      // it.
      if (reply.status.notify.pending + static_cast<std::uint64_t>(events) > kMaxPendingEvents) {
        return Fail(ClientError::kRefused, QueueFullMessage(request, reply.status));
      }
    }
  }

  // Several holders each record their own trace, in a file of their own.
  const bool tracePerHolder =
      request.command == Command::kTrace && !request.tracePath.empty() && holders.size() > 1;
  std::vector<ControlReply> replies;
  for (const auto& holder : holders) {
    // Each holder gets its own copy, so a per-holder trace path never carries over to the next
    // holder.
    ControlRequest own = request;
    if (tracePerHolder) own.tracePath = TracePathForHolder(request.tracePath, holder->processId);
    auto answer = RunExchange(*holder, own, timeoutMs);
    if (auto* failure = std::get_if<Failure>(&answer)) {
      // Holders that already answered have carried out the request; their replies are returned
      // together with the error.
      return Fail(failure->error, failure->message, std::move(replies));
    }
    const ControlReply& reply = std::get<ControlReply>(answer);
    // Refusal is given the caller's request, so QueueFullMessage describes it without a per-holder
    // trace path.
    if (auto refusal = Refusal(request, reply)) {
      return Fail(refusal->error, refusal->message, std::move(replies));
    }
    replies.push_back(reply);
  }
  // On success, error stays kNone and message stays empty.
  ClientResult result;
  result.replies = std::move(replies);
  return result;
}

}  // namespace lyntosim
