/*
 * Turns lyntosim's command line into a ControlRequest, and turns the replies from the programs
 * holding the library back into text and an exit status. ParseCommandLine checks each verb's
 * arguments and returns one of three results: an error ending in a pointer to the help, a help
 * flag, or a filled request. Counts pass through ParseCount, and file names are converted to
 * UTF-16 and length-checked. FormatReply and FormatReplies print one action line drawn from all
 * replies, then one status block per reply. FailureLines, FileFailureLines and ExitStatusFor
 * explain and classify what went wrong, first at the channel level, then per holder.
 */
#include "sim/tool/lyntosim_cli.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "sim/channel/holder_trace_path.h"
#include "unicode/utf16_text.h"

namespace lyntosim {

namespace {

// "LYNTO_OpenDevice" and so on, and the word lyntosim uses for each.
std::string_view FaultCallFunction(FaultCall call) {
  // Names the exported function in user messages. A value outside the four enumerators falls
  // through to "?".
  switch (call) {
    case FaultCall::kOpen:
      return "LYNTO_OpenDevice";
    case FaultCall::kNotify:
      return "LYNTO_SetDeviceNotify";
    case FaultCall::kSetStream:
      return "LYNTO_SetStream";
    case FaultCall::kStream:
      return "LYNTO_StreamSPI4";
  }
  return "?";
}

// The word the fail command matches args[1] against and status prints before each pending count,
// so renaming one changes both the command line and the report.
std::string_view FaultCallWord(FaultCall call) {
  switch (call) {
    case FaultCall::kOpen:
      return "open";
    case FaultCall::kNotify:
      return "notify";
    case FaultCall::kSetStream:
      return "setstream";
    case FaultCall::kStream:
      return "stream";
  }
  return "?";
}

// The order here is the order of the "failures pending" line and of the word search in fail. Its
// size comes from kFaultCallCount, so that constant and this list must agree.
constexpr std::array<FaultCall, kFaultCallCount> kFaultCalls = {
    FaultCall::kOpen, FaultCall::kNotify, FaultCall::kSetStream, FaultCall::kStream};

// Accepts only a decimal number that fills all of text and lies from min to kMaxCount. from_chars
// rejects a sign, leading spaces and overflow, and ptr != end rejects trailing text. So "12x", ""
// and " 5" give nullopt, and so does ParseCount("0", 1), because 0 < min.
std::optional<std::uint32_t> ParseCount(std::string_view text, std::uint32_t min) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < min || value > kMaxCount) {
    return std::nullopt;
  }
  return value;
}

// Every parse error gets the same pointer to --help appended.
CliCommand Error(std::string message) {
  CliCommand command;
  command.error = std::move(message) + " Try 'lyntosim --help'.";
  return command;
}

CliCommand Request(ControlRequest request) {
  CliCommand command;
  command.request = request;
  return command;
}

std::string YesNo(bool v) { return v ? "yes" : "no"; }

// Any error outranks the active flag: each error case returns its own line, and only kNone goes on
// to the writing and off lines. An off trace with an empty path prints plain "off"; otherwise it
// names the file and how many transfers it holds.
std::string TraceLine(const TraceStatus& t) {
  const std::string path = unicode::Utf16ToUtf8(t.path);
  const std::string held = std::to_string(t.transfers) + " transfers";
  switch (t.error) {
    case TraceError::kNone:
      break;
    case TraceError::kCannotCreate:
      return "not written: cannot create " + path;
    case TraceError::kWriteFailed:
      return "stopped: writing " + path + " failed (disk full?); it holds " + held;
    case TraceError::kBadRate:
      return std::string("not possible: ") + kTraceSckVariable +
             " in the program's environment is not a whole number of hertz from " +
             std::to_string(kMinSckHz) + " to " + std::to_string(kMaxSckHz);
  }
  if (t.active) {
    return "writing " + path + " (" + held + ", SCK " + std::to_string(t.sckHz) + " Hz)";
  }
  if (t.path.empty()) return "off";
  return "off (" + path + " holds " + held + ")";
}

// One "key: value" line of the status report.
void AppendLine(std::string& out, std::string_view key, std::string_view value) {
  out.append(key).append(": ").append(value).append("\n");
}

// The flash's status lines: the image, and why the flash did not start.
void AppendFlashLines(std::string& out, const AdapterStatus& a) {
  // Adds nothing for targets other than the flash. A refused flash time adds its own line before
  // the image line, and each of the five image states prints exactly one image line.
  if (a.target != TargetKind::kFlash) return;
  if (a.flashTimeRefused) {
    AppendLine(out, "flash",
               std::string("not started: ") + kFlashTimeVariable +
                   " in the program's environment was refused");
  }
  const ImageStatus& image = a.image;
  const std::string path = unicode::Utf16ToUtf8(image.path);
  switch (image.state) {
    case ImageState::kOff:
      AppendLine(out, "flash image", "none (contents kept in memory only)");
      break;
    case ImageState::kWritable:
      AppendLine(out, "flash image",
                 path + (image.inSync ? " (in sync)"
                                      : " (out of sync: writing it failed; tried again at the "
                                        "next program or erase)"));
      break;
    case ImageState::kReadOnly:
      AppendLine(out, "flash image",
                 path + (image.inSync ? " (read-only; in sync)"
                                      : " (read-only; out of sync: changes kept in memory only)"));
      break;
    case ImageState::kWrongSize:
      AppendLine(out, "flash image",
                 "refused: " + path + " is " + std::to_string(image.sizeFound) + " bytes, not " +
                     std::to_string(kFlashArraySize) + "; the flash did not start");
      break;
    case ImageState::kCannotOpen:
      AppendLine(out, "flash image",
                 "refused: " + path + " cannot be read or created; the flash did not start");
      break;
  }
}

// kNone gives an empty string. FileFailureLines calls this only for replies that FileDone rejects,
// so that text is never printed.
std::string FileErrorText(const ImageOutcome& outcome, const std::string& path) {
  switch (outcome.error) {
    case ImageError::kNone:
      break;
    case ImageError::kWrongSize:
      return path + " is " + std::to_string(outcome.sizeFound) +
             " bytes; a flash image is exactly " + std::to_string(kFlashArraySize) + " bytes";
    case ImageError::kCannotRead:
      return path + " cannot be read";
    case ImageError::kCannotCreate:
      return path + " cannot be created";
    case ImageError::kCannotWrite:
      return path + " cannot be written";
    case ImageError::kNoFlash:
      return std::string("the simulated bus has no flash (see ") + kTargetVariable + ")";
  }
  return {};
}

// Expects exactly three words: flash, an action and a non-empty FILE. Only the image action treats
// "off" specially, sending kFlashImage with an empty flashPath. For dump and load, "off" is taken
// as a file name.
CliCommand ParseFlash(std::span<const std::string> args) {
  const std::string usage =
      "Usage: lyntosim flash image FILE|off, flash dump FILE or flash load FILE.";
  if (args.size() != 3 || args[2].empty()) return Error(usage);
  ControlRequest request{Command::kStatus, FaultCall::kOpen, 0};
  if (args[1] == "image") {
    request.command = Command::kFlashImage;
    if (args[2] == "off") return Request(request);
  } else if (args[1] == "dump") {
    request.command = Command::kFlashDump;
  } else if (args[1] == "load") {
    request.command = Command::kFlashLoad;
  } else {
    return Error(usage);
  }
  const auto path = unicode::Utf8ToUtf16(args[2]);
  if (!path) return Error("The file name is not valid text.");
  // Flash files get the same half-of-kMaxTracePath limit as trace files.
  if (path->size() > kMaxTracePath / 2) {
    return Error("The file name is longer than " + std::to_string(kMaxTracePath / 2) +
                 " characters.");
  }
  request.flashPath = *path;
  return Request(request);
}

}  // namespace

// args holds no program name, so args[0] is the verb. Any of four help spellings wins, and
// whatever arguments follow it are ignored.
CliCommand ParseCommandLine(std::span<const std::string> args) {
  if (args.empty()) return Error("No command given.");
  const std::string& verb = args[0];
  if (verb == "--help" || verb == "-h" || verb == "/?" || verb == "help") {
    CliCommand command;
    command.help = true;
    return command;
  }
  // These three verbs take nothing beyond themselves, and the request's call and count stay at
  // kOpen and 0.
  if (verb == "plug" || verb == "unplug" || verb == "status") {
    if (args.size() != 1) return Error("'" + verb + "' takes no arguments.");
    const Command c = verb == "plug"     ? Command::kPlug
                      : verb == "unplug" ? Command::kUnplug
                                         : Command::kStatus;
    return Request(ControlRequest{c, FaultCall::kOpen, 0});
  }
  const std::string limit = std::to_string(kMaxCount);
  // A missing N means 1. An explicit N may be 0, which the help text describes as clearing what
  // was pending.
  if (verb == "fail") {
    if (args.size() < 2 || args.size() > 3) {
      return Error("Usage: lyntosim fail open|notify|setstream|stream [N].");
    }
    // N is parsed only after the word has matched, so a bad word is reported before a bad N. A
    // word matching none of kFaultCalls leaves the loop and reaches the unknown-function error.
    for (FaultCall call : kFaultCalls) {
      if (args[1] != FaultCallWord(call)) continue;
      std::uint32_t count = 1;
      if (args.size() == 3) {
        const auto parsed = ParseCount(args[2], 0);
        if (!parsed) return Error("N must be a whole number from 0 to " + limit + ".");
        count = *parsed;
      }
      return Request(ControlRequest{Command::kFail, call, count});
    }
    return Error("Unknown function '" + args[1] + "': use open, notify, setstream or stream.");
  }
  // Unlike fail, burst refuses 0 through min 1. A wrong argument count also yields nullopt, so
  // both mistakes share one usage line.
  if (verb == "burst") {
    const auto parsed = args.size() == 2 ? ParseCount(args[1], 1) : std::nullopt;
    if (!parsed) return Error("Usage: lyntosim burst N, with N from 1 to " + limit + ".");
    return Request(ControlRequest{Command::kBurst, FaultCall::kOpen, *parsed});
  }
  // An empty tracePath means stop: SimLibrary::Handle stops the trace when it sees one. So the
  // literal word off can never name a trace file.
  if (verb == "trace") {
    if (args.size() != 2 || args[1].empty()) return Error("Usage: lyntosim trace FILE|off.");
    ControlRequest request{Command::kTrace, FaultCall::kOpen, 0};
    if (args[1] == "off") return Request(request);
    // A name that is not valid UTF-8 gives no value. The length check below counts units of the
    // converted text.
    const auto path = unicode::Utf8ToUtf16(args[1]);
    if (!path) return Error("The file name is not valid text.");
    // Room is left for the tool to make the name a full path.
    if (path->size() > kMaxTracePath / 2) {
      return Error("The file name is longer than " + std::to_string(kMaxTracePath / 2) +
                   " characters.");
    }
    request.tracePath = *path;
    return Request(request);
  }
  if (verb == "flash") return ParseFlash(args);
  return Error("Unknown command '" + verb + "'.");
}

// The only number filled in at run time is kMaxPendingEvents. The burst range and the 1048576-byte
// image size are written into the text, not taken from kMaxCount and kFlashArraySize, which the
// error messages use.
std::string HelpText() {
  return "lyntosim - control the simulated adapter inside a program that has LYNTOX.DLL loaded\n"
         "\n"
         "Usage:\n"
         "  lyntosim plug          plug the adapter in (the program's notification routine\n"
         "                         gets 3, unless it was plugged in already)\n"
         "  lyntosim unplug        pull the adapter out; this closes it (the routine gets 0)\n"
         "  lyntosim status        show whether it is plugged in and open, the target on the\n"
         "                         bus, the bit order, the transfers so far, the notification\n"
         "                         routine, the failures still pending and the trace (its\n"
         "                         file and the transfers it holds, or why it stopped)\n"
         "  lyntosim fail open|notify|setstream|stream [N]\n"
         "                         the next N calls (default 1) of LYNTO_OpenDevice,\n"
         "                         LYNTO_SetDeviceNotify (registrations only),\n"
         "                         LYNTO_SetStream or LYNTO_StreamSPI4 fail; replaces what\n"
         "                         was pending, and N = 0 clears it\n"
         "  lyntosim burst N       N arrivals and removals in a row (1 to 1000000), each\n"
         "                         the opposite of the state before: an even N ends in the\n"
         "                         state it started from. Each one reaches the routine, in order.\n"
         "  lyntosim trace FILE    record every transfer from now on in FILE as a logic-analyzer\n"
         "                         trace (VCD: CS0, SCK, MOSI, MISO), replacing what FILE held\n"
         "  lyntosim trace off     stop recording; the file keeps the transfers so far\n"
         "  lyntosim flash image FILE\n"
         "                         keep the flash's contents in FILE from now on: a file of\n"
         "                         1048576 bytes is loaded, a missing one is created with\n"
         "                         the contents as they are; every program and erase is\n"
         "                         written through to it at once\n"
         "  lyntosim flash image off\n"
         "                         keep the contents in memory only\n"
         "  lyntosim flash dump FILE\n"
         "                         write the flash's contents to FILE, replacing it\n"
         "  lyntosim flash load FILE\n"
         "                         replace the flash's contents with FILE (1048576 bytes)\n"
         "  lyntosim --help        this text\n"
         "\n"
         "The library is reached through named shared memory in this session. With\n"
         "LYNTOX_SIM_CHANNEL set (letters, digits, '.', '-', '_'), the program and lyntosim\n"
         "use the channel of that name instead of the default one.\n"
         "\n"
         "Every program holding the library on the channel simulates the one adapter:\n"
         "plug, unplug and burst change it in each of them, fail applies to each one's\n"
         "own calls, and status shows each one. trace FILE records each one's transfers:\n"
         "with several programs, each in FILE with its process id before the extension\n"
         "(trace.vcd: trace.1234.vcd, trace.5678.vcd). flash image and flash dump do the\n"
         "same with their FILE; flash load reads the one FILE into each.\n"
         "\n"
         "Exit status: 0 done, 1 bad command line, 2 no program holds the library or it\n"
         "did not answer, 3 the trace could not be started (in at least one program),\n"
         "4 refused: the events would not fit beside those still pending (at most " +
         std::to_string(kMaxPendingEvents) +
         "\nmay wait for the notification routine; nothing was changed), 5 a flash request's\n"
         "file could not be used (in at least one program; nothing was changed there).\n";
}

namespace {

// True when the reply reports no image error, that is, the flash request's file step succeeded in
// that program.
bool FileDone(const ControlReply& reply) { return reply.file.error == ImageError::kNone; }

// Prints nothing when no program succeeded, leaving the explanation to FileFailureLines. One reply
// gets no suffix. With several, full success says whether each program used its own file, and
// partial success points below. Example: three replies, two done, gives " (in some programs only;
// see below)".
std::string FlashActionLine(const ControlRequest& request, std::span<const ControlReply> replies) {
  const auto done = std::ranges::count_if(replies, FileDone);
  if (done == 0) return {};
  const bool all = static_cast<std::size_t>(done) == replies.size();
  const std::string where =
      replies.size() == 1 ? ""
      : all ? (FilePerHolder(request) ? " (each program its own file)" : " (in each program)")
            : " (in some programs only; see below)";
  switch (request.command) {
    // An empty flashPath is the image-off request built by ParseFlash.
    case Command::kFlashImage:
      return request.flashPath.empty()
                 ? "Flash contents kept in memory only" + where + ".\n"
                 : "Flash contents kept in " + unicode::Utf16ToUtf8(request.flashPath) + where +
                       ".\n";
    case Command::kFlashDump:
      return "Flash contents written to " + unicode::Utf16ToUtf8(request.flashPath) + where + ".\n";
    case Command::kFlashLoad:
      return "Flash contents replaced from " + unicode::Utf16ToUtf8(request.flashPath) + where +
             ".\n";
    // ActionLine calls this only for the three flash commands.
    default:
      return {};
  }
}

// The line saying what the request did, as the programs' replies tell.
std::string ActionLine(const ControlRequest& request, std::span<const ControlReply> replies) {
  // Plug, unplug and burst read only the first reply. Callers must pass at least one:
  // FormatReplies returns early on none, and FormatReply passes exactly one.
  const ControlReply& reply = replies.front();
  std::string out;
  switch (request.command) {
    case Command::kStatus:
      break;
    case Command::kPlug:
      // changes stays 0 when the adapter was already in the asked state, because SetPluggedLocked
      // returns before counting.
      out += reply.changes ? "Adapter plugged in.\n" : "Adapter was already plugged in.\n";
      break;
    case Command::kUnplug:
      out += reply.changes ? "Adapter pulled out.\n" : "Adapter was already pulled out.\n";
      break;
    case Command::kFail: {
      const std::string function(FaultCallFunction(request.call));
      out += request.count == 0 ? "No more calls of " + function + " will be made to fail.\n"
                                : "The next " + std::to_string(request.count) + " call(s) of " +
                                      function + " will fail.\n";
      break;
    }
    // Success is judged from each program's trace.active after the request. Example: three
    // programs with two active gives the not-in-every-program line.
    case Command::kTrace: {
      const auto started = std::ranges::count_if(
          replies, [](const ControlReply& r) { return r.status.trace.active; });
      if (request.tracePath.empty()) {
        out += "Trace stopped.\n";
      } else if (started == 0) {
        out += "The trace could not be started.\n";
      } else if (replies.size() == 1) {
        out += "Recording transfers.\n";
      } else if (static_cast<std::size_t>(started) == replies.size()) {
        out += "Recording transfers, each program in a file of its own.\n";
      } else {
        out += "The trace could not be started in every program; see their trace lines.\n";
      }
      break;
    }
    case Command::kBurst:
      // Prints reply.changes, not request.count: Handle stops a burst once an event cannot be
      // queued, so fewer than N changes can be reported.
      out += "Made " + std::to_string(reply.changes) + " arrivals and removals.\n";
      break;
    case Command::kFlashImage:
    case Command::kFlashDump:
    case Command::kFlashLoad:
      out += FlashActionLine(request, replies);
      break;
  }
  return out;
}

// Builds one block per program, with keys in a fixed order. The failed count appears only when
// nonzero, and the flash lines only for a flash target. failuresPending is indexed by the
// FaultCall value, so each enumerator must equal its slot.
std::string StatusBlock(const ControlReply& reply) {
  std::string out;
  const AdapterStatus& a = reply.status.adapter;
  const NotifyDispatcher::Stats& n = reply.status.notify;
  AppendLine(out, "process", std::to_string(reply.status.processId));
  AppendLine(out, "plugged", YesNo(a.plugged));
  AppendLine(out, "open", YesNo(a.open));
  // kNone here means the target variable held a value the library did not recognise.
  AppendLine(out, "target",
             a.target == TargetKind::kNone ? "none (unknown LYNTOX_SIM_TARGET value)"
                                           : std::string(TargetName(a.target)));
  AppendLine(out, "bit order", a.bitOrder == BitOrder::kMsbFirst ? "MSB first" : "LSB first");
  std::string transfers = std::to_string(a.transfers);
  transfers.append(" (").append(std::to_string(a.bytesMoved)).append(" bytes)");
  AppendLine(out, "transfers", transfers);
  std::string notify = n.registered ? "registered, " : "none, ";
  notify.append(std::to_string(n.pending)).append(" events pending, ");
  notify.append(std::to_string(n.delivered)).append(" delivered");
  if (n.failed != 0) notify.append(", ").append(std::to_string(n.failed)).append(" failed");
  AppendLine(out, "notify routine", notify);
  std::string failures;
  for (FaultCall call : kFaultCalls) {
    if (!failures.empty()) failures.append(", ");
    failures.append(FaultCallWord(call)).append(" ");
    failures.append(std::to_string(a.failuresPending[static_cast<std::size_t>(call)]));
  }
  AppendLine(out, "failures pending", failures);
  AppendLine(out, "trace", TraceLine(reply.status.trace));
  AppendFlashLines(out, a);
  return out;
}

}  // namespace

// The one-element span gives the single-program wording: no where-suffix, and "Recording
// transfers."
std::string FormatReply(const ControlRequest& request, const ControlReply& reply) {
  return ActionLine(request, std::span<const ControlReply>(&reply, 1)) + StatusBlock(reply);
}

// Returns empty text for no replies, which also keeps ActionLine from reading front() of an empty
// span. A blank line separates the blocks.
std::string FormatReplies(const ControlRequest& request, std::span<const ControlReply> replies) {
  if (replies.empty()) return {};
  std::string out = ActionLine(request, replies);
  for (std::size_t i = 0; i < replies.size(); ++i) {
    if (i > 0) out += "\n";
    out += StatusBlock(replies[i]);
  }
  return out;
}

namespace {

// Shared by the channel-level refusal and the per-holder one, so both read the same.
std::string RefusedLine(std::uint32_t processId, std::uint32_t pending, std::uint32_t events) {
  return "Refused: " + std::to_string(pending) + " events are still pending in process " +
         std::to_string(processId) + ", and this would add " + std::to_string(events) +
         " (at most " + std::to_string(kMaxPendingEvents) + " may wait); nothing was changed.";
}

std::string InProcess(std::uint32_t processId) {
  return "LYNTOX.DLL in process " + std::to_string(processId);
}

// Explains one holder that did not end in kDone; kDone itself yields empty. kNotTaken means the
// request was withdrawn, while kNotFinished means it will still run once. kQueueFull reads
// outcome.reply, so a holder with that result must carry its reply.
std::string HolderLine(const ControlRequest& request, const ClientResult& result,
                       const HolderOutcome& outcome) {
  const std::string who = InProcess(outcome.processId);
  const std::string within = " within " + std::to_string(result.timeoutMs) + " ms";
  switch (outcome.result) {
    case HolderResult::kDone:
      break;
    case HolderResult::kStillBusy:
      return who + " is still busy with an earlier request; try again.";
    case HolderResult::kNotTaken:
      return who + " did not take the request" + within +
             "; it was withdrawn and will not be carried out.";
    case HolderResult::kNotFinished:
      return who + " took the request but did not finish it" + within +
             "; it will still be carried out, once.";
    case HolderResult::kEnded:
      return "Process " + std::to_string(outcome.processId) +
             " ended before it answered; the request was not carried out there.";
    case HolderResult::kLost:
      return "Something else wrote to the channel of process " + std::to_string(outcome.processId) +
             "; the request's fate is unknown.";
    case HolderResult::kBadReply:
      return who + " gave an answer that makes no sense.";
    case HolderResult::kBadRequest:
      return "LYNTOX.DLL refused the request.";
    case HolderResult::kQueueFull:
      return QueueFullMessage(request, outcome.reply->status);
    case HolderResult::kFailed:
      return who + " could not carry out the request (out of memory?).";
  }
  return {};
}

// The holder answered and declined, as opposed to being unreachable or silent.
bool Refusal(HolderResult result) {
  return result == HolderResult::kQueueFull || result == HolderResult::kFailed;
}

// Example: {12, 34} gives "processes 12, 34", and {12} gives "process 12".
std::string ProcessList(const std::vector<std::uint32_t>& ids) {
  std::string out = ids.size() == 1 ? "process " : "processes ";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(ids[i]);
  }
  return out;
}

}  // namespace

// Recomputes the event count from the holder's reported status with the same
// EventsRequestWouldQueue the library uses to refuse.
std::string QueueFullMessage(const ControlRequest& request, const StatusReport& status) {
  return RefusedLine(status.processId, status.notify.pending,
                     EventsRequestWouldQueue(request, status.adapter, status.notify));
}

// A channel-level error yields a single line and stops there. Only kHolders goes on to explain
// each holder, and kNone yields no lines.
std::vector<std::string> FailureLines(const ControlRequest& request, const ClientResult& result) {
  const std::string& channel = result.channel;
  switch (result.error) {
    case ClientError::kNone:
      return {};
    case ClientError::kNoLibrary:
      return {"No program in this session has LYNTOX.DLL loaded and in use (channel " + channel +
              " not found)."};
    case ClientError::kNoHolderLeft:
      return {"No program in this session has LYNTOX.DLL loaded and in use (channel " + channel +
              " has no holder left)."};
    case ClientError::kSettingUp:
      return {"LYNTOX.DLL is still setting up channel " + channel + "; try again."};
    case ClientError::kBadChannel:
      return {"The channel " + channel + " exists but does not belong to LYNTOX.DLL."};
    case ClientError::kIncomplete:
      return {"The channel " + channel + " is incomplete."};
    case ClientError::kBusy:
      return {"Another lyntosim kept the channel busy; try again."};
    // queueFull must hold a value whenever the error is kQueueFull.
    case ClientError::kQueueFull:
      return {RefusedLine(result.queueFull->processId, result.queueFull->eventsPending,
                          result.queueFull->eventsToAdd)};
    case ClientError::kHolders:
      break;
  }
  std::vector<std::string> lines;
  std::vector<std::uint32_t> done, notDone;
  for (const HolderOutcome& outcome : result.holders) {
    if (outcome.result == HolderResult::kDone) {
      done.push_back(outcome.processId);
    } else {
      notDone.push_back(outcome.processId);
      lines.push_back(HolderLine(request, result, outcome));
    }
  }
  // The summary is added only with several holders. Example: 10 done and 20 kEnded gives "Carried
  // out in process 10; not in process 20."
  if (result.holders.size() > 1) {
    lines.push_back(done.empty() ? "Not carried out in any of " + ProcessList(notDone) + "."
                                 : "Carried out in " + ProcessList(done) + "; not in " +
                                       ProcessList(notDone) + ".");
  }
  return lines;
}

// With several holders the file named is the one RequestForHolder gives that process, so a
// per-process name shows that program's own file. A single holder gets the request's own path.
std::vector<std::string> FileFailureLines(const ControlRequest& request,
                                          std::span<const ControlReply> replies) {
  std::vector<std::string> lines;
  for (const ControlReply& reply : replies) {
    if (FileDone(reply)) continue;
    const std::uint32_t processId = reply.status.processId;
    const ControlRequest own = replies.size() > 1 ? RequestForHolder(request, processId) : request;
    lines.push_back(InProcess(processId) + ": " +
                    FileErrorText(reply.file, unicode::Utf16ToUtf8(own.flashPath)) +
                    "; nothing was changed.");
  }
  return lines;
}

// For kHolders the result is refused when every holder either did the work or declined it. It is
// unreachable when any holder ended, went silent or answered badly. Example: done plus kQueueFull
// gives kExitRefused, and done plus kEnded gives kExitUnreachable. An empty holder list makes
// all_of true, so it gives kExitRefused.
int ExitStatusFor(const ClientResult& result) {
  switch (result.error) {
    case ClientError::kNone:
      return kExitOk;
    case ClientError::kQueueFull:
      return kExitRefused;
    case ClientError::kHolders:
      return std::ranges::all_of(result.holders,
                                 [](const HolderOutcome& o) {
                                   return o.result == HolderResult::kDone || Refusal(o.result);
                                 })
                 ? kExitRefused
                 : kExitUnreachable;
    default:
      return kExitUnreachable;
  }
}

}  // namespace lyntosim
