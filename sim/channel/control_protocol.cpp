/*
 * Turns requests and replies into the fixed shared-memory layout and back, and checks every field
 * read from that memory before trusting it. EncodeRequest and EncodeReply fill a zeroed raw
 * struct, so unused path units and padding stay zero. DecodeRequest and DecodeReply return nullopt
 * on the first field out of range rather than a partly filled value. The remaining functions
 * classify requests (plug change, file per holder, events queued) and build the named objects'
 * base name.
 */
#include "sim/channel/control_protocol.h"

#include <algorithm>
#include <cctype>

namespace lyntosim {

namespace {

constexpr std::string_view kBaseName = "spidemo.lyntosim";
constexpr std::size_t kMaxSuffix = 64;

// Strict flag reading: 0 gives false, 1 gives true, and any other value, e.g. 2, is refused rather
// than taken as true.
std::optional<bool> DecodeFlag(std::uint32_t v) {
  if (v > 1) return std::nullopt;
  return v == 1;
}

// Copies as much of path as fits; returns the number of units copied.
std::uint32_t CopyPath(std::u16string_view path, std::uint16_t (&out)[kMaxTracePath]) {
  // A path longer than the field is cut to kMaxTracePath units; the caller decides whether the
  // true length or the copied count goes into the length field.
  const std::size_t n = std::min<std::size_t>(path.size(), kMaxTracePath);
  std::copy_n(path.begin(), n, out);
  return static_cast<std::uint32_t>(n);
}

// The caller must already have checked length against kMaxTracePath, or this reads past the array.
std::u16string ReadPath(const std::uint16_t (&in)[kMaxTracePath], std::uint32_t length) {
  return std::u16string(in, in + length);
}

// A request's path, or nullopt when it is too long or holds a NUL (which
// would end the name early and name some other file).
std::optional<std::u16string> DecodePath(const std::uint16_t (&in)[kMaxTracePath],
                                         std::uint32_t length) {
  // Checked before ReadPath, which trusts length.
  if (length > kMaxTracePath) return std::nullopt;
  std::u16string path = ReadPath(in, length);
  if (path.find(u'\0') != std::u16string::npos) return std::nullopt;
  return path;
}

// Rebuilds a 64-bit size split into two words, e.g. low 0x10 and high 1 give 0x100000010
// (4294967312).
std::uint64_t Join64(std::uint32_t low, std::uint32_t high) {
  return (std::uint64_t{high} << 32) | low;
}

}  // namespace

// Both path fields are always written, whatever the command, so the holder sees empty paths for
// commands that name none.
RawRequest EncodeRequest(const ControlRequest& request, std::uint32_t sequence) {
  RawRequest raw{};
  raw.sequence = sequence;
  raw.command = static_cast<std::uint32_t>(request.command);
  raw.call = static_cast<std::uint32_t>(request.call);
  raw.count = request.count;
  // The true length, so that a path too long to fit is refused, not cut.
  raw.tracePathLength = static_cast<std::uint32_t>(request.tracePath.size());
  CopyPath(request.tracePath, raw.tracePath);
  raw.flashPathLength = static_cast<std::uint32_t>(request.flashPath.size());
  CopyPath(request.flashPath, raw.flashPath);
  return raw;
}

// Only the fields the command uses are copied into the result; the rest keep ControlRequest's
// defaults, so stray values in unused raw fields never reach the handler.
std::optional<ControlRequest> DecodeRequest(const RawRequest& raw) {
  ControlRequest request;
  switch (raw.command) {
    case static_cast<std::uint32_t>(Command::kStatus):
    case static_cast<std::uint32_t>(Command::kPlug):
    case static_cast<std::uint32_t>(Command::kUnplug):
      request.command = static_cast<Command>(raw.command);
      return request;
    case static_cast<std::uint32_t>(Command::kFail):
      // kFail accepts a count of 0, unlike kBurst below.
      if (raw.call >= kFaultCallCount || raw.count > kMaxCount) return std::nullopt;
      request.command = Command::kFail;
      request.call = static_cast<FaultCall>(raw.call);
      request.count = raw.count;
      return request;
    case static_cast<std::uint32_t>(Command::kBurst):
      if (raw.count == 0 || raw.count > kMaxCount) return std::nullopt;
      request.command = Command::kBurst;
      request.count = raw.count;
      return request;
    case static_cast<std::uint32_t>(Command::kTrace):
      // Length is checked before ReadPath so it never reads beyond the array; an empty trace path
      // is accepted and means stop.
      if (raw.tracePathLength > kMaxTracePath) return std::nullopt;
      request.command = Command::kTrace;
      request.tracePath = ReadPath(raw.tracePath, raw.tracePathLength);
      // A NUL would end the name early and write some other file.
      if (request.tracePath.find(u'\0') != std::u16string::npos) return std::nullopt;
      return request;
    case static_cast<std::uint32_t>(Command::kFlashImage):
    case static_cast<std::uint32_t>(Command::kFlashDump):
    case static_cast<std::uint32_t>(Command::kFlashLoad): {
      auto path = DecodePath(raw.flashPath, raw.flashPathLength);
      if (!path) return std::nullopt;
      request.command = static_cast<Command>(raw.command);
      request.flashPath = std::move(*path);
      // Only the image may be none; a dump or load needs its file.
      if (request.flashPath.empty() && request.command != Command::kFlashImage) return std::nullopt;
      return request;
    }
    default:
      return std::nullopt;
  }
}

// Booleans become 0 or 1 here, the only values DecodeFlag accepts on the other side.
RawReply EncodeReply(const ControlReply& reply, std::uint32_t sequence) {
  const AdapterStatus& a = reply.status.adapter;
  RawReply raw{};
  raw.sequence = sequence;
  raw.result = static_cast<std::uint32_t>(reply.result);
  raw.changes = reply.changes;
  raw.status.processId = reply.status.processId;
  raw.status.plugged = a.plugged;
  raw.status.open = a.open;
  raw.status.target = static_cast<std::uint32_t>(a.target);
  raw.status.msbFirst = a.bitOrder == BitOrder::kMsbFirst;
  raw.status.transfers = a.transfers;
  raw.status.bytesMoved = a.bytesMoved;
  raw.status.notifyRegistered = reply.status.notify.registered;
  raw.status.eventsPending = reply.status.notify.pending;
  raw.status.eventsDelivered = reply.status.notify.delivered;
  raw.status.eventsFailed = reply.status.notify.failed;
  // Assumes failuresPending has kFaultCallCount entries, the size of the raw array.
  std::copy(a.failuresPending.begin(), a.failuresPending.end(), raw.status.failuresPending);
  const TraceStatus& t = reply.status.trace;
  raw.status.traceActive = t.active;
  raw.status.traceTransfers = t.transfers;
  raw.status.traceSckHz = t.sckHz;
  raw.status.traceError = static_cast<std::uint32_t>(t.error);
  // A longer path (only possible from the environment) shows cut short.
  raw.status.tracePathLength = CopyPath(t.path, raw.status.tracePath);
  raw.status.flashTimeRefused = a.flashTimeRefused;
  raw.status.imageState = static_cast<std::uint32_t>(a.image.state);
  raw.status.imageInSync = a.image.inSync;
  // Sizes are split into low and high words, e.g. 0x140000000 gives low 0x40000000 and high 1;
  // Join64 puts them back.
  raw.status.imageSizeFoundLow = static_cast<std::uint32_t>(a.image.sizeFound);
  raw.status.imageSizeFoundHigh = static_cast<std::uint32_t>(a.image.sizeFound >> 32);
  raw.status.imagePathLength = CopyPath(a.image.path, raw.status.imagePath);
  raw.fileError = static_cast<std::uint32_t>(reply.file.error);
  raw.fileSizeFoundLow = static_cast<std::uint32_t>(reply.file.sizeFound);
  raw.fileSizeFoundHigh = static_cast<std::uint32_t>(reply.file.sizeFound >> 32);
  return raw;
}

// Every range is checked before anything is built, so a reply from a process that wrote garbage
// gives nullopt, never an enum value outside its list.
std::optional<ControlReply> DecodeReply(const RawReply& raw) {
  const RawStatus& s = raw.status;
  if (raw.result > static_cast<std::uint32_t>(ReplyResult::kFailed)) return std::nullopt;
  if (s.target > static_cast<std::uint32_t>(TargetKind::kNone)) return std::nullopt;
  const auto plugged = DecodeFlag(s.plugged);
  const auto open = DecodeFlag(s.open);
  const auto msbFirst = DecodeFlag(s.msbFirst);
  const auto registered = DecodeFlag(s.notifyRegistered);
  if (!plugged || !open || !msbFirst || !registered) return std::nullopt;
  if (raw.changes > kMaxCount) return std::nullopt;
  const auto traceActive = DecodeFlag(s.traceActive);
  if (!traceActive || s.traceError > kTraceErrorLast || s.tracePathLength > kMaxTracePath) {
    return std::nullopt;
  }
  // A zero clock rate passes unchecked; any other value must lie within kMinSckHz to kMaxSckHz.
  if (s.traceSckHz != 0 && (s.traceSckHz < kMinSckHz || s.traceSckHz > kMaxSckHz)) {
    return std::nullopt;
  }

  const auto timeRefused = DecodeFlag(s.flashTimeRefused);
  const auto inSync = DecodeFlag(s.imageInSync);
  if (!timeRefused || !inSync || s.imageState > kImageStateLast ||
      s.imagePathLength > kMaxTracePath || raw.fileError > kImageErrorLast) {
    return std::nullopt;
  }

  ControlReply reply;
  reply.result = static_cast<ReplyResult>(raw.result);
  reply.changes = raw.changes;
  reply.status.processId = s.processId;
  AdapterStatus& a = reply.status.adapter;
  a.plugged = *plugged;
  a.open = *open;
  a.target = static_cast<TargetKind>(s.target);
  a.bitOrder = *msbFirst ? BitOrder::kMsbFirst : BitOrder::kLsbFirst;
  a.transfers = s.transfers;
  a.bytesMoved = s.bytesMoved;
  // Each pending-failure count is checked as it is copied; one bad entry discards the whole reply.
  for (std::size_t i = 0; i < kFaultCallCount; ++i) {
    if (s.failuresPending[i] > kMaxCount) return std::nullopt;
    a.failuresPending[i] = s.failuresPending[i];
  }
  // Checked here rather than above, but still before the reply is returned.
  if (s.eventsPending > kMaxPendingEvents) return std::nullopt;
  reply.status.notify =
      NotifyDispatcher::Stats{*registered, s.eventsPending, s.eventsDelivered, s.eventsFailed};
  TraceStatus& t = reply.status.trace;
  t.active = *traceActive;
  t.transfers = s.traceTransfers;
  t.sckHz = s.traceSckHz;
  t.error = static_cast<TraceError>(s.traceError);
  // Safe to read: tracePathLength was checked above; the same holds for imagePathLength below.
  t.path = ReadPath(s.tracePath, s.tracePathLength);
  a.flashTimeRefused = *timeRefused;
  a.image.state = static_cast<ImageState>(s.imageState);
  a.image.inSync = *inSync;
  a.image.sizeFound = Join64(s.imageSizeFoundLow, s.imageSizeFoundHigh);
  a.image.path = ReadPath(s.imagePath, s.imagePathLength);
  reply.file.error = static_cast<ImageError>(raw.fileError);
  reply.file.sizeFound = Join64(raw.fileSizeFoundLow, raw.fileSizeFoundHigh);
  return reply;
}

std::optional<PlugChange> PlugChangeOf(const ControlRequest& request) {
  // Every command is listed without a default, so a command added later must be placed here on
  // purpose.
  switch (request.command) {
    case Command::kPlug:
      return PlugChange::kPlug;
    case Command::kUnplug:
      return PlugChange::kUnplug;
    case Command::kBurst:
      return PlugChange::kBurst;
    case Command::kStatus:
    case Command::kFail:
    case Command::kTrace:
    case Command::kFlashImage:
    case Command::kFlashDump:
    case Command::kFlashLoad:
      break;
  }
  return std::nullopt;
}

bool FilePerHolder(const ControlRequest& request) {
  switch (request.command) {
    case Command::kTrace:
      // An empty trace path stops tracing and an empty image path detaches the image, so neither
      // names a file to split per holder.
      return !request.tracePath.empty();
    case Command::kFlashImage:
    case Command::kFlashDump:
      return !request.flashPath.empty();
    default:
      return false;
  }
}

std::uint32_t EventsRequestWouldQueue(const ControlRequest& request, const AdapterStatus& adapter,
                                      const NotifyDispatcher::Stats& notify) {
  const auto change = PlugChangeOf(request);
  // Requests that change nothing about the plug state queue no events, hence 0.
  return change ? EventsPlugChangeWouldQueue(*change, request.count, adapter, notify) : 0;
}

std::optional<std::string> ChannelBaseName(std::optional<std::string_view> suffix) {
  std::string name(kBaseName);
  // Both a missing variable and an empty value give the bare base name.
  if (!suffix || suffix->empty()) return name;
  const bool valid =
      suffix->size() <= kMaxSuffix && std::ranges::all_of(*suffix, [](char c) {
        // The cast keeps std::isalnum defined for bytes above 127; ':' is not in the allowed set,
        // so a suffix can never reach into the ':'-separated object names.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
      });
  if (!valid) return std::nullopt;
  // For example, suffix "lab-2" gives "spidemo.lyntosim.lab-2".
  name += '.';
  name += *suffix;
  return name;
}

}  // namespace lyntosim
