// What lyntosim.exe and the library say to each other through shared
// memory, and how each side checks what it reads there.
//
// Every program that holds the library on a channel simulates the same
// adapter, so lyntosim talks to each of them. Named objects, all in the
// session's Local\ namespace, <base> being "spidemo.lyntosim" or
// "spidemo.lyntosim.<suffix>" with the suffix from LYNTOX_SIM_CHANNEL:
//   <base>                the channel: a ChannelDirectory listing the holders
//   <base>:lock           mutex held by a lyntosim for one round over all
//                         holders, and by a holder while it joins
//   <base>:<pid>          one holder's ControlBlock, created by that process
//   <base>:<pid>:request  auto-reset event: a request was posted there
//   <base>:<pid>:reply    auto-reset event: the holder has answered
// (':' never occurs in a suffix, so one channel's names never meet another's.)
// Either side may be any process in the session, so neither trusts the
// memory: each copies out what it needs and validates every field.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/environment/trace_settings.h"
#include "sim/model/notify_dispatcher.h"
#include "sim/model/sim_adapter.h"
#include "sim/model/sim_library.h"
#include "sim/trace/trace_status.h"

namespace lyntosim {

inline constexpr std::uint32_t kControlMagic = 0x4D53594C;    // "LYSM"
inline constexpr std::uint32_t kDirectoryMagic = 0x4453594C;  // "LYSD"
// 3: the flash's image requests and status fields, after the others.
inline constexpr std::uint32_t kControlVersion = 3;
inline constexpr std::size_t kMaxHolders = 16;
inline constexpr std::uint32_t kMaxCount = 1'000'000;  // for fail N and burst N
// UTF-16 code units of a trace file's full path.
inline constexpr std::uint32_t kMaxTracePath = 1024;

enum class Command : std::uint32_t {
  kStatus = 1,
  kPlug,
  kUnplug,
  kFail,
  kBurst,
  kTrace,
  kFlashImage,  // flashPath: the image to keep from now on, a full path; empty: none
  kFlashDump,   // flashPath: the file to write the flash's contents to
  kFlashLoad,   // flashPath: the file to replace the flash's contents with
};

struct ControlRequest {
  Command command = Command::kStatus;
  FaultCall call = FaultCall::kOpen;  // kFail only
  std::uint32_t count = 0;            // kFail: 0..kMaxCount; kBurst: 1..kMaxCount
  std::u16string tracePath{};         // kTrace: the file, a full path; empty: stop
  std::u16string flashPath{};         // kFlashImage, kFlashDump, kFlashLoad
};

enum class ReplyResult : std::uint32_t {
  kOk = 0,
  kBadRequest = 1,
  kQueueFull = 2,  // refused: the events would not fit beside those still pending
  kFailed = 3,     // the library could not carry it out (e.g. out of memory)
};

struct StatusReport {
  std::uint32_t processId = 0;
  AdapterStatus adapter;
  NotifyDispatcher::Stats notify;
  TraceStatus trace;
};

struct ControlReply {
  ReplyResult result = ReplyResult::kOk;
  std::uint32_t changes = 0;  // arrivals and removals the request made
  StatusReport status;
  ImageOutcome file;  // the flash requests: how the file went (kOk all the same)
};

// The section's layout: plain 32-bit fields, and paths as UTF-16 code units
// with their length.
struct RawRequest {
  std::uint32_t sequence;
  std::uint32_t command;
  std::uint32_t call;
  std::uint32_t count;
  std::uint32_t tracePathLength;
  std::uint16_t tracePath[kMaxTracePath];
  std::uint32_t flashPathLength;
  std::uint16_t flashPath[kMaxTracePath];
};

struct RawStatus {
  std::uint32_t processId;
  std::uint32_t plugged;
  std::uint32_t open;
  std::uint32_t target;
  std::uint32_t msbFirst;
  std::uint32_t transfers;
  std::uint32_t bytesMoved;
  std::uint32_t notifyRegistered;
  std::uint32_t eventsPending;
  std::uint32_t eventsDelivered;
  std::uint32_t failuresPending[kFaultCallCount];
  std::uint32_t eventsFailed;
  std::uint32_t traceActive;
  std::uint32_t traceTransfers;
  std::uint32_t traceSckHz;
  std::uint32_t traceError;
  std::uint32_t tracePathLength;
  std::uint16_t tracePath[kMaxTracePath];
  std::uint32_t flashTimeRefused;
  std::uint32_t imageState;
  std::uint32_t imageInSync;
  std::uint32_t imageSizeFoundLow;
  std::uint32_t imageSizeFoundHigh;
  std::uint32_t imagePathLength;
  std::uint16_t imagePath[kMaxTracePath];
};

struct RawReply {
  std::uint32_t sequence;  // the request's, echoed
  std::uint32_t result;
  std::uint32_t changes;
  RawStatus status;
  std::uint32_t fileError;
  std::uint32_t fileSizeFoundLow;
  std::uint32_t fileSizeFoundHigh;
};

// One holder's end of the channel. exchange says whose turn it is (see
// control_exchange.h); request and reply carry its sequence number.
struct ControlBlock {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t exchange;
  RawRequest request;
  RawReply reply;
};

// Values of ChannelDirectory::adapterState.
inline constexpr std::uint32_t kAdapterStateUnknown = 0;
inline constexpr std::uint32_t kAdapterStateUnplugged = 1;
inline constexpr std::uint32_t kAdapterStatePlugged = 2;

struct ChannelDirectory {
  std::uint32_t magic;
  std::uint32_t version;
  // The one adapter's plug state, so that a program joining late starts in it.
  std::uint32_t adapterState;
  std::uint32_t holders[kMaxHolders];  // process ids; 0 = free slot
};

// A field of the shared memory, read and written atomically: the other side
// may be changing it at any moment.
inline std::atomic_ref<std::uint32_t> SharedWord(std::uint32_t& field) {
  return std::atomic_ref<std::uint32_t>(field);
}

RawRequest EncodeRequest(const ControlRequest& request, std::uint32_t sequence);
// nullopt when any field is out of range.
std::optional<ControlRequest> DecodeRequest(const RawRequest& raw);

RawReply EncodeReply(const ControlReply& reply, std::uint32_t sequence);
std::optional<ControlReply> DecodeReply(const RawReply& raw);

// The plug change a request asks for, if any.
std::optional<PlugChange> PlugChangeOf(const ControlRequest& request);
// How many events request would queue in a holder in the given state (see
// EventsPlugChangeWouldQueue).
std::uint32_t EventsRequestWouldQueue(const ControlRequest& request, const AdapterStatus& adapter,
                                      const NotifyDispatcher::Stats& notify);

// True for the requests that name a file each holder should have its own
// of when several hold the library (see holder_trace_path.h): the trace, the
// image and a dump. A load reads the same file into each.
bool FilePerHolder(const ControlRequest& request);

// The base name of the named objects for a LYNTOX_SIM_CHANNEL value (nullopt
// or empty: the default). A suffix may hold 1 to 64 letters, digits, '.', '-'
// and '_'; otherwise the result is nullopt.
std::optional<std::string> ChannelBaseName(std::optional<std::string_view> suffix);

}  // namespace lyntosim
