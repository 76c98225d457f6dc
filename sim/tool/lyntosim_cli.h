// lyntosim's command line and what it prints, apart from reaching the library.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/channel/control_client.h"
#include "sim/channel/control_protocol.h"

namespace lyntosim {

struct CliCommand {
  bool help = false;
  std::optional<ControlRequest> request;  // set unless help or error
  std::string error;                      // non-empty when the line is wrong
};

// args: the words after the program name.
CliCommand ParseCommandLine(std::span<const std::string> args);

std::string HelpText();

// What the tool prints after the library answered request with reply.
std::string FormatReply(const ControlRequest& request, const ControlReply& reply);

// The same for every program holding the library on the channel: what was
// done, once, then each one's status.
std::string FormatReplies(const ControlRequest& request, std::span<const ControlReply> replies);

// The one line saying why request was refused by the holder in status: its
// events would not fit beside those still pending.
std::string QueueFullMessage(const ControlRequest& request, const StatusReport& status);

// The exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitUnreachable = 2;
inline constexpr int kExitTraceNotStarted = 3;
inline constexpr int kExitRefused = 4;
inline constexpr int kExitFileFailed = 5;

// What lyntosim says on standard error when a request did not reach every
// program, or some did not carry it out: one line per failure, and with
// several programs a last line naming which carried it out and which did
// not. Empty when all went well.
std::vector<std::string> FailureLines(const ControlRequest& request, const ClientResult& result);

// One line for each program in which a flash request's file failed (what
// failed, and that nothing changed there); empty when none did.
std::vector<std::string> FileFailureLines(const ControlRequest& request,
                                          std::span<const ControlReply> replies);

// kExitOk, kExitRefused when every program that did not carry the request
// out refused it (its events would not fit, or it failed), kExitUnreachable
// otherwise.
int ExitStatusFor(const ClientResult& result);

}  // namespace lyntosim
