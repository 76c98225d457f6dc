/*
 * Runs the library's end of one holder's control block on a thread of its own. Serve calls Claim
 * until it creates a fresh named section and both events, then waits on the request event and
 * calls Answer on each wake. Answer copies the request, lets the SimLibrary handle it, and
 * publishes the reply with its sequence written last. Release undoes a partial Claim so that the
 * next retry starts clean.
 */
#include "sim/control_server.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstring>

namespace lyntosim {

namespace {

constexpr DWORD kRetryMs = 250;

struct Server {
  SimLibrary& library;
  ChannelNames names;
  HANDLE section = nullptr;
  ControlBlock* block = nullptr;
  HANDLE requestEvent = nullptr;
  HANDLE replyEvent = nullptr;
};

void Release(Server& s) {
  if (s.block) UnmapViewOfFile(s.block);
  for (HANDLE h : {s.section, s.requestEvent, s.replyEvent}) {
    if (h) CloseHandle(h);
  }
  s.block = nullptr;
  s.section = s.requestEvent = s.replyEvent = nullptr;
}

// Creates the channel; false while some other process owns the name.
bool Claim(Server& s) {
  s.section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                 sizeof(ControlBlock), s.names.section.c_str());
  if (!s.section) return false;
  // When the name already exists, CreateFileMappingW returns a handle to someone else's section
  // and sets ERROR_ALREADY_EXISTS. That handle is closed and Claim fails, so Serve retries later.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    Release(s);
    return false;
  }
  s.block = static_cast<ControlBlock*>(
      MapViewOfFile(s.section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ControlBlock)));
  // Auto-reset and initially unsignalled: each SetEvent releases one wait.
  s.requestEvent = CreateEventW(nullptr, FALSE, FALSE, s.names.requestEvent.c_str());
  s.replyEvent = CreateEventW(nullptr, FALSE, FALSE, s.names.replyEvent.c_str());
  if (!s.block || !s.requestEvent || !s.replyEvent) {
    Release(s);
    return false;
  }
  // Version is written before magic is release-stored, so a client that acquire-loads a nonzero
  // magic also sees the version.
  s.block->version = kControlVersion;
  std::atomic_ref<std::uint32_t>(s.block->magic).store(kControlMagic, std::memory_order_release);
  return true;
}

void Answer(Server& s) {
  // One copy of the request, taken before looking at any of it.
  RawRequest raw;
  // The client can write the block at any time. Decoding a local copy means the checks and the use
  // see the same bytes.
  std::memcpy(&raw, &s.block->request, sizeof raw);
  const auto request = DecodeRequest(raw);
  ControlReply reply;
  if (request) {
    reply = s.library.Handle(*request);
  } else {
    reply.result = ReplyResult::kBadRequest;
    reply.status = s.library.Status();
  }
  // The process id is set after Handle or Status runs, so every reply names this process.
  reply.status.processId = GetCurrentProcessId();
  const RawReply out = EncodeReply(reply, raw.sequence);
  // Everything but the sequence first; the sequence tells the tool it is done.
  constexpr std::size_t kSkip = sizeof out.sequence;
  // The copy starts sizeof(sequence) bytes in, which skips the sequence at the start of the reply.
  // The sequence is stored separately with release, so the client never sees a matching sequence
  // before the rest of the reply.
  std::memcpy(reinterpret_cast<char*>(&s.block->reply) + kSkip,
              reinterpret_cast<const char*>(&out) + kSkip, sizeof out - kSkip);
  std::atomic_ref<std::uint32_t>(s.block->reply.sequence)
      .store(out.sequence, std::memory_order_release);
  SetEvent(s.replyEvent);
}

DWORD WINAPI Serve(void* param) {
  Server& s = *static_cast<Server*>(param);
  while (!Claim(s)) Sleep(kRetryMs);
  for (;;) {
    // A failed wait sleeps before retrying rather than spinning.
    if (WaitForSingleObject(s.requestEvent, INFINITE) != WAIT_OBJECT_0) {
      Sleep(kRetryMs);
      continue;
    }
    Answer(s);
  }
}

}  // namespace

void StartControlServer(SimLibrary& library, const ChannelNames& names) {
  // Lives as long as the thread, i.e. until the process ends.
  auto* server = new Server{library, names};
  // The thread handle is closed straight away, and the thread keeps running. If the thread cannot
  // start, the Server is freed and this process gets no control channel.
  HANDLE thread = CreateThread(nullptr, 0, Serve, server, 0, nullptr);
  if (thread) {
    CloseHandle(thread);
  } else {
    delete server;
  }
}

}  // namespace lyntosim
