#include "sim/channel/control_server.h"

#include <windows.h>

#include <atomic>
#include <filesystem>

#include "sim/channel/control_exchange.h"

namespace lyntosim {

namespace {

constexpr DWORD kRetryMs = 250;
// The program's first library call waits at most this long for a lyntosim
// round to end before it leaves the joining to the thread.
constexpr DWORD kFirstJoinWaitMs = 100;

struct Server {
  SimLibrary& library;
  ChannelNames names;
  std::uint32_t processId = GetCurrentProcessId();
  HANDLE section = nullptr;
  ControlBlock* block = nullptr;
  HANDLE requestEvent = nullptr;
  HANDLE replyEvent = nullptr;
  HANDLE directorySection = nullptr;
  ChannelDirectory* directory = nullptr;
  HANDLE lock = nullptr;
  bool joined = false;
};

// This process's block and events; they never go away again.
bool CreateBlock(Server& s) {
  if (s.block) return true;
  const HolderNames own = s.names.Holder(s.processId);
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(ControlBlock), own.section.c_str());
  if (!section) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {  // not ours to trust
    CloseHandle(section);
    return false;
  }
  auto* block = static_cast<ControlBlock*>(
      MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ControlBlock)));
  HANDLE requestEvent = CreateEventW(nullptr, FALSE, FALSE, own.requestEvent.c_str());
  HANDLE replyEvent = CreateEventW(nullptr, FALSE, FALSE, own.replyEvent.c_str());
  if (!block || !requestEvent || !replyEvent) {
    if (block) UnmapViewOfFile(block);
    for (HANDLE h : {section, requestEvent, replyEvent}) {
      if (h) CloseHandle(h);
    }
    return false;
  }
  SharedWord(block->version).store(kControlVersion, std::memory_order_relaxed);
  SharedWord(block->magic).store(kControlMagic, std::memory_order_release);
  s.section = section;
  s.block = block;
  s.requestEvent = requestEvent;
  s.replyEvent = replyEvent;
  return true;
}

// The channel's directory, created by whichever holder comes first.
bool OpenDirectory(Server& s) {
  if (s.directory) return true;
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(ChannelDirectory), s.names.directory.c_str());
  if (!section) return false;
  auto* directory = static_cast<ChannelDirectory*>(
      MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ChannelDirectory)));
  HANDLE lock = directory ? CreateMutexW(nullptr, FALSE, s.names.lock.c_str()) : nullptr;
  bool ours = false;
  if (directory && lock) {
    // Every holder writes the same version; the magic goes last, once.
    SharedWord(directory->version).store(kControlVersion, std::memory_order_relaxed);
    std::uint32_t none = 0;
    SharedWord(directory->magic)
        .compare_exchange_strong(none, kDirectoryMagic, std::memory_order_acq_rel);
    ours = SharedWord(directory->magic).load(std::memory_order_acquire) == kDirectoryMagic &&
           SharedWord(directory->version).load(std::memory_order_relaxed) == kControlVersion;
  }
  if (!ours) {
    if (directory) UnmapViewOfFile(directory);
    if (lock) CloseHandle(lock);
    CloseHandle(section);
    return false;
  }
  s.directorySection = section;
  s.directory = directory;
  s.lock = lock;
  return true;
}

// A listed holder is alive while its block exists: the system removes it
// when the process ends.
bool HolderAlive(const Server& s, std::uint32_t processId) {
  HANDLE section =
      OpenFileMappingW(FILE_MAP_READ, FALSE, s.names.Holder(processId).section.c_str());
  if (!section) return false;
  CloseHandle(section);
  return true;
}

bool ClaimSlot(Server& s) {
  for (std::uint32_t& slot : s.directory->holders) {
    std::uint32_t listed = SharedWord(slot).load(std::memory_order_acquire);
    if (listed == s.processId) return true;
  }
  for (std::uint32_t& slot : s.directory->holders) {
    std::uint32_t listed = SharedWord(slot).load(std::memory_order_acquire);
    if (listed != 0 && HolderAlive(s, listed)) continue;
    if (SharedWord(slot).compare_exchange_strong(listed, s.processId, std::memory_order_acq_rel)) {
      return true;
    }
  }
  return false;
}

StatusReport Report(std::uint32_t processId, const SimStatus& status) {
  return StatusReport{processId, status.adapter, status.notify, status.trace};
}

// A request in the library's own verbs.
ControlReply CarryOut(SimLibrary& library, const ControlRequest& request) {
  ControlReply reply;
  if (const auto change = PlugChangeOf(request)) {
    const PlugOutcome outcome = library.ChangePlug(*change, request.count);
    reply.result = outcome.refused ? ReplyResult::kQueueFull : ReplyResult::kOk;
    reply.changes = outcome.changes;
    reply.status = Report(0, outcome.status);
    return reply;
  }
  switch (request.command) {
    case Command::kFail:
      library.FailNext(request.call, request.count);
      break;
    case Command::kTrace:
      if (request.tracePath.empty()) {
        library.StopTrace();
      } else {
        library.StartTrace(std::filesystem::path(request.tracePath));
      }
      break;
    case Command::kFlashImage:
      reply.file = request.flashPath.empty()
                       ? library.DetachFlashImage()
                       : library.AttachFlashImage(std::filesystem::path(request.flashPath));
      break;
    case Command::kFlashDump:
      reply.file = library.DumpFlash(std::filesystem::path(request.flashPath));
      break;
    case Command::kFlashLoad:
      reply.file = library.LoadFlash(std::filesystem::path(request.flashPath));
      break;
    default:
      break;
  }
  reply.status = Report(0, library.Status());
  return reply;
}

void PublishPlugged(Server& s, bool plugged) {
  SharedWord(s.directory->adapterState)
      .store(plugged ? kAdapterStatePlugged : kAdapterStateUnplugged, std::memory_order_release);
}

// Takes over the plug state of the adapter the others on the channel
// simulate, or sets it when this is the first holder.
void AdoptPlugState(Server& s) {
  const bool plugged = s.library.Status().adapter.plugged;
  std::uint32_t state = kAdapterStateUnknown;
  if (SharedWord(s.directory->adapterState)
          .compare_exchange_strong(state, plugged ? kAdapterStatePlugged : kAdapterStateUnplugged,
                                   std::memory_order_acq_rel)) {
    return;
  }
  if (state != kAdapterStatePlugged && state != kAdapterStateUnplugged) {
    PublishPlugged(s, plugged);  // nonsense there: ours is as good as any
    return;
  }
  const bool channelPlugged = state == kAdapterStatePlugged;
  if (channelPlugged != plugged) {
    s.library.ChangePlug(channelPlugged ? PlugChange::kPlug : PlugChange::kUnplug);
  }
}

// Lists this process on the channel, under the channel's lock so that no
// lyntosim round changes the plug state meanwhile.
bool Join(Server& s, DWORD lockWaitMs) {
  if (s.joined) return true;
  if (!CreateBlock(s) || !OpenDirectory(s)) return false;
  const DWORD waited = WaitForSingleObject(s.lock, lockWaitMs);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return false;
  bool joined = false;
  try {
    joined = ClaimSlot(s);
    if (joined) AdoptPlugState(s);
  } catch (...) {
    joined = false;
  }
  ReleaseMutex(s.lock);
  s.joined = joined;
  return joined;
}

void AnswerRequests(Server& s) {
  const RequestHandler handle = [&s](const ControlRequest& request) {
    ControlReply reply = CarryOut(s.library, request);
    reply.status.processId = s.processId;
    PublishPlugged(s, reply.status.adapter.plugged);
    return reply;
  };
  const StatusReader status = [&s] { return Report(s.processId, s.library.Status()); };
  for (;;) {
    if (WaitForSingleObject(s.requestEvent, INFINITE) != WAIT_OBJECT_0) {
      Sleep(kRetryMs);
      continue;
    }
    if (AnswerPosted(*s.block, handle, status)) SetEvent(s.replyEvent);
  }
}

DWORD WINAPI Serve(void* param) {
  Server& s = *static_cast<Server*>(param);
  // Nothing may leave this thread: an exception here would end the program.
  for (;;) {
    try {
      while (!Join(s, kRetryMs)) Sleep(kRetryMs);
      AnswerRequests(s);
    } catch (...) {
      Sleep(kRetryMs);
    }
  }
}

}  // namespace

void StartControlServer(SimLibrary& library, const ChannelNames& names) {
  try {
    // Lives as long as the thread, i.e. until the process ends.
    auto* server = new Server{library, names};
    // Joined at once where possible, so the program's first call already
    // sees the channel's plug state.
    Join(*server, kFirstJoinWaitMs);
    HANDLE thread = CreateThread(nullptr, 0, Serve, server, 0, nullptr);
    if (thread) {
      CloseHandle(thread);
    } else {
      delete server;
    }
  } catch (...) {
    // Without its channel the library still works; lyntosim cannot reach it.
  }
}

}  // namespace lyntosim
