#include "sim/control_client.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace lyntosim {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h_) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_;
};

class View {
 public:
  explicit View(void* p) : p_(p) {}
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  ~View() {
    if (p_) UnmapViewOfFile(p_);
  }
  ControlBlock* block() const { return static_cast<ControlBlock*>(p_); }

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

// The library creates the section first and marks it ready (the magic
// number, written last) once its events exist: give it a moment to get there.
bool WaitUntilReady(ControlBlock& block) {
  std::atomic_ref<std::uint32_t> magic(block.magic);
  for (int i = 0; i < 100 && magic.load(std::memory_order_acquire) == 0; ++i) Sleep(10);
  return magic.load(std::memory_order_acquire) != 0;
}

ClientResult Fail(ClientError error, std::string message) {
  ClientResult result;
  result.error = error;
  result.message = std::move(message);
  return result;
}

}  // namespace

ClientResult SendControlRequest(const ChannelNames& names, const ControlRequest& request,
                                std::uint32_t timeoutMs) {
  const std::string channel(names.section.begin(), names.section.end());
  Handle section(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, names.section.c_str()));
  if (!section) {
    return Fail(ClientError::kNoLibrary,
                "No program in this session has LYNTOX.DLL loaded and in use (channel " + channel +
                    " not found).");
  }
  View view(
      MapViewOfFile(section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ControlBlock)));
  ControlBlock* block = view.block();
  if (block && !WaitUntilReady(*block)) {
    return Fail(ClientError::kNoLibrary,
                "LYNTOX.DLL is still setting up channel " + channel + "; try again.");
  }
  if (!block ||
      std::atomic_ref<std::uint32_t>(block->magic).load(std::memory_order_acquire) !=
          kControlMagic ||
      block->version != kControlVersion) {
    return Fail(ClientError::kBadChannel,
                "The channel " + channel + " exists but does not belong to LYNTOX.DLL.");
  }
  Handle mutex(CreateMutexW(nullptr, FALSE, names.lock.c_str()));
  Handle requestEvent(OpenEventW(EVENT_MODIFY_STATE, FALSE, names.requestEvent.c_str()));
  Handle replyEvent(OpenEventW(SYNCHRONIZE, FALSE, names.replyEvent.c_str()));
  if (!mutex || !requestEvent || !replyEvent) {
    return Fail(ClientError::kBadChannel, "The channel " + channel + " is incomplete.");
  }
  LockGuard lock(mutex.get(), timeoutMs);
  if (!lock.owned()) {
    return Fail(ClientError::kBusy, "Another lyntosim kept the channel busy; try again.");
  }

  // The request's fields first, then its new sequence number, then the signal.
  std::atomic_ref<std::uint32_t> requestSequence(block->request.sequence);
  const std::uint32_t sequence = requestSequence.load(std::memory_order_relaxed) + 1;
  const RawRequest raw = EncodeRequest(request, sequence);
  block->request.command = raw.command;
  block->request.call = raw.call;
  block->request.count = raw.count;
  block->request.tracePathLength = raw.tracePathLength;
  std::memcpy(block->request.tracePath, raw.tracePath, sizeof raw.tracePath);
  requestSequence.store(sequence, std::memory_order_release);
  SetEvent(requestEvent.get());

  // Replies to earlier, abandoned requests may still come in: wait for ours.
  std::atomic_ref<std::uint32_t> replySequence(block->reply.sequence);
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    if (WaitForSingleObject(replyEvent.get(), left) != WAIT_OBJECT_0) {
      return Fail(ClientError::kNoAnswer, "LYNTOX.DLL did not answer on channel " + channel +
                                              " within " + std::to_string(timeoutMs) + " ms.");
    }
    if (replySequence.load(std::memory_order_acquire) != sequence) continue;
    RawReply rawReply;
    std::memcpy(&rawReply, &block->reply, sizeof rawReply);
    const auto reply = DecodeReply(rawReply);
    if (!reply || rawReply.sequence != sequence) {
      return Fail(ClientError::kBadReply, "LYNTOX.DLL gave an answer that makes no sense.");
    }
    if (reply->result == ReplyResult::kBadRequest) {
      return Fail(ClientError::kBadReply, "LYNTOX.DLL refused the request.");
    }
    ClientResult result;
    result.reply = *reply;
    return result;
  }
}

}  // namespace lyntosim
