#include "sim/channel/control_client.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "sim/channel/control_exchange.h"
#include "sim/channel/holder_trace_path.h"

namespace lyntosim {

namespace {

// Closes a kernel object's handle when it goes.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE h = nullptr) : h_(h) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (h_) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  HANDLE release() { return std::exchange(h_, nullptr); }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_;
};

class MappedView {
 public:
  explicit MappedView(void* p) : p_(p) {}
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
  ~MappedView() {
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

// A holder creates its block first and marks it ready (the magic number,
// written last) once its events exist: give it a moment to get there.
bool WaitUntilReady(std::uint32_t& magic) {
  for (int i = 0; i < 100 && SharedWord(magic).load(std::memory_order_acquire) == 0; ++i) {
    Sleep(10);
  }
  return SharedWord(magic).load(std::memory_order_acquire) != 0;
}

// One program's block and events, open for this round, and the program
// itself, so that its end is noticed at once.
struct Holder {
  std::uint32_t processId;
  OwnedHandle section;
  MappedView view;
  OwnedHandle requestEvent;
  OwnedHandle replyEvent;
  OwnedHandle process;  // null when it cannot be opened: then only the timeout tells
  ControlBlock& block() const { return *static_cast<ControlBlock*>(view.get()); }
  bool Ended() const { return process && WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; }
};

// nullptr when the process has gone (or its objects are not ours).
std::unique_ptr<Holder> OpenHolder(const ChannelNames& names, std::uint32_t processId) {
  const HolderNames own = names.Holder(processId);
  OwnedHandle section(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, own.section.c_str()));
  if (!section) return nullptr;
  MappedView view(
      MapViewOfFile(section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ControlBlock)));
  if (!view.get()) return nullptr;
  auto& block = *static_cast<ControlBlock*>(view.get());
  if (!WaitUntilReady(block.magic) ||
      SharedWord(block.magic).load(std::memory_order_acquire) != kControlMagic ||
      SharedWord(block.version).load(std::memory_order_relaxed) != kControlVersion) {
    return nullptr;
  }
  auto holder = std::unique_ptr<Holder>(new Holder{
      processId, OwnedHandle(section.release()), MappedView(view.release()),
      OwnedHandle(OpenEventW(EVENT_MODIFY_STATE, FALSE, own.requestEvent.c_str())),
      OwnedHandle(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, own.replyEvent.c_str())),
      OwnedHandle(OpenProcess(SYNCHRONIZE, FALSE, processId))});
  if (!holder->requestEvent || !holder->replyEvent) return nullptr;
  return holder;
}

HolderResult ResultOf(ReplyResult result) {
  switch (result) {
    case ReplyResult::kOk:
      return HolderResult::kDone;
    case ReplyResult::kQueueFull:
      return HolderResult::kQueueFull;
    case ReplyResult::kFailed:
      return HolderResult::kFailed;
    case ReplyResult::kBadRequest:
      break;
  }
  return HolderResult::kBadRequest;
}

// One holder's part in a round.
struct Turn {
  const Holder* holder;
  ControlRequest request;
  std::optional<std::uint32_t> sequence;  // once posted
  std::optional<HolderOutcome> outcome;   // once settled
};

void Settle(Turn& turn, HolderResult result, std::optional<ControlReply> reply = std::nullopt) {
  turn.outcome = HolderOutcome{turn.holder->processId, result, std::move(reply)};
}

void SettleAnswer(Turn& turn, const RawReply& raw) {
  const auto reply = DecodeReply(raw);
  if (!reply) return Settle(turn, HolderResult::kBadReply);
  Settle(turn, ResultOf(reply->result), *reply);
}

// Posts the request if the slot is free, and takes the answer if there is one.
void Advance(Turn& turn) {
  ControlBlock& block = turn.holder->block();
  if (!turn.sequence) {
    // The slot is still taken while the holder carries out a request whose
    // client gave up on it: wait for that to end rather than write over it.
    turn.sequence = PostRequest(block, turn.request);
    if (!turn.sequence) return;
    SetEvent(turn.holder->requestEvent.get());
  }
  RawReply raw{};
  switch (CheckReply(block, *turn.sequence, raw)) {
    case ReplyCheck::kWaiting:
      return;
    case ReplyCheck::kAnswered:
      return SettleAnswer(turn, raw);
    case ReplyCheck::kLost:
      return Settle(turn, HolderResult::kLost);
  }
}

// The round's time is up for a holder that has not answered.
void GiveUpOn(Turn& turn) {
  if (!turn.sequence) return Settle(turn, HolderResult::kStillBusy);
  RawReply raw{};
  switch (GiveUp(turn.holder->block(), *turn.sequence)) {
    case GiveUpResult::kWithdrawn:
      return Settle(turn, HolderResult::kNotTaken);
    case GiveUpResult::kTaken:
      return Settle(turn, HolderResult::kNotFinished);
    case GiveUpResult::kAnswered:
      if (CheckReply(turn.holder->block(), *turn.sequence, raw) == ReplyCheck::kAnswered) {
        return SettleAnswer(turn, raw);
      }
      [[fallthrough]];
    case GiveUpResult::kLost:
      return Settle(turn, HolderResult::kLost);
  }
}

// Every holder's request at once, and how each took it; one that stalls
// only runs out the clock for itself.
std::vector<HolderOutcome> RunRound(std::vector<Turn> turns, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    std::vector<HANDLE> waits;
    for (Turn& turn : turns) {
      if (turn.outcome) continue;
      Advance(turn);
      if (!turn.outcome && turn.holder->Ended()) {
        Advance(turn);  // it may have answered just before it ended
        if (!turn.outcome) Settle(turn, HolderResult::kEnded);
      }
      if (!turn.outcome && waits.size() < MAXIMUM_WAIT_OBJECTS) {
        waits.push_back(turn.holder->replyEvent.get());
      }
    }
    if (waits.empty()) break;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
      for (Turn& turn : turns) {
        if (!turn.outcome) GiveUpOn(turn);
      }
      break;
    }
    // Short waits: a holder's end and a freed slot signal nothing.
    WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE,
                           static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 20)));
  }
  std::vector<HolderOutcome> outcomes;
  for (Turn& turn : turns) outcomes.push_back(std::move(*turn.outcome));
  return outcomes;
}

ClientResult Fail(ClientResult result, ClientError error) {
  result.error = error;
  return result;
}

}  // namespace

ClientResult SendControlRequest(const ChannelNames& names, const ControlRequest& request,
                                std::uint32_t timeoutMs) {
  ClientResult result;
  result.channel.assign(names.directory.begin(), names.directory.end());
  result.timeoutMs = timeoutMs;
  OwnedHandle section(
      OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, names.directory.c_str()));
  if (!section) return Fail(std::move(result), ClientError::kNoLibrary);
  MappedView view(
      MapViewOfFile(section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ChannelDirectory)));
  auto* directory = static_cast<ChannelDirectory*>(view.get());
  if (directory && !WaitUntilReady(directory->magic)) {
    return Fail(std::move(result), ClientError::kSettingUp);
  }
  if (!directory ||
      SharedWord(directory->magic).load(std::memory_order_acquire) != kDirectoryMagic ||
      SharedWord(directory->version).load(std::memory_order_relaxed) != kControlVersion) {
    return Fail(std::move(result), ClientError::kBadChannel);
  }
  OwnedHandle mutex(CreateMutexW(nullptr, FALSE, names.lock.c_str()));
  if (!mutex) return Fail(std::move(result), ClientError::kIncomplete);
  LockGuard lock(mutex.get(), timeoutMs);
  if (!lock.owned()) return Fail(std::move(result), ClientError::kBusy);

  // The listed holders still alive; one whose process ended has no block.
  std::vector<std::unique_ptr<Holder>> holders;
  std::vector<std::uint32_t> seen;
  for (std::uint32_t& slot : directory->holders) {
    const std::uint32_t processId = SharedWord(slot).load(std::memory_order_acquire);
    if (processId == 0 || std::ranges::find(seen, processId) != seen.end()) continue;
    seen.push_back(processId);
    if (auto holder = OpenHolder(names, processId)) holders.push_back(std::move(holder));
  }
  if (holders.empty()) return Fail(std::move(result), ClientError::kNoHolderLeft);

  // Several holders each record their own trace (or image, or dump), in a
  // file of their own.
  const bool filePerHolder = FilePerHolder(request) && holders.size() > 1;
  std::vector<Turn> turns;
  for (const auto& holder : holders) {
    Turn turn{holder.get(), request, {}, {}};
    if (filePerHolder) turn.request = RequestForHolder(request, holder->processId);
    turns.push_back(std::move(turn));
  }

  // A request that raises events goes to no holder unless all have room. A
  // holder that cannot say is asked all the same, and reported as it takes it.
  if (PlugChangeOf(request) && holders.size() > 1) {
    std::vector<Turn> statusTurns;
    for (const auto& holder : holders) {
      statusTurns.push_back(Turn{holder.get(), ControlRequest{Command::kStatus}, {}, {}});
    }
    for (const HolderOutcome& outcome : RunRound(std::move(statusTurns), timeoutMs)) {
      if (!outcome.reply) continue;
      const StatusReport& status = outcome.reply->status;
      const std::uint32_t events = EventsRequestWouldQueue(request, status.adapter, status.notify);
      if (status.notify.pending + static_cast<std::uint64_t>(events) > kMaxPendingEvents) {
        result.queueFull = QueueRefusal{status.processId, status.notify.pending, events};
        return Fail(std::move(result), ClientError::kQueueFull);
      }
    }
  }

  result.holders = RunRound(std::move(turns), timeoutMs);
  for (const HolderOutcome& outcome : result.holders) {
    if (outcome.result == HolderResult::kDone) result.replies.push_back(*outcome.reply);
  }
  if (result.replies.size() != result.holders.size()) result.error = ClientError::kHolders;
  return result;
}

}  // namespace lyntosim
