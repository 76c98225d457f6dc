// lyntosim's end of the control channel: one request, carried to every
// program that holds the library on the channel, and how each of them took
// it. What went wrong comes back as facts (which process, what happened);
// lyntosim words them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/channel/control_channel.h"
#include "sim/channel/control_protocol.h"

namespace lyntosim {

enum class ClientError {
  kNone,
  kNoLibrary,     // no program in this session holds the library (on this channel)
  kNoHolderLeft,  // the channel exists, but every program listed on it has gone
  kSettingUp,     // the library is still setting up the channel
  kBadChannel,    // the name is taken by something that is not our channel
  kIncomplete,    // the channel's lock could not be made
  kBusy,          // another lyntosim kept the channel for the whole timeout
  kQueueFull,     // refused before anything changed: see ClientResult::queueFull
  kHolders,       // some holder did not carry the request out: see ClientResult::holders
};

// How one holder took the request.
enum class HolderResult {
  kDone,         // carried it out; reply holds its answer
  kStillBusy,    // still carrying out an earlier request: this one was never posted
  kNotTaken,     // did not take it in time: it was withdrawn and will never run
  kNotFinished,  // took it but did not finish in time: it will still run, once
  kEnded,        // the process ended before it answered
  kLost,         // something else wrote to its channel: the request's fate is unknown
  kBadReply,     // its answer made no sense
  kBadRequest,   // it refused the request as malformed
  kQueueFull,    // refused: its events would not fit beside those still pending
  kFailed,       // it could not carry the request out (e.g. out of memory)
};

struct HolderOutcome {
  std::uint32_t processId = 0;
  HolderResult result = HolderResult::kDone;
  std::optional<ControlReply> reply;  // when it answered
};

// A plug change no holder was sent because one of them had no room.
struct QueueRefusal {
  std::uint32_t processId = 0;
  std::uint32_t eventsPending = 0;
  std::uint32_t eventsToAdd = 0;
};

struct ClientResult {
  ClientError error = ClientError::kNone;
  std::string channel;  // the channel's name, for messages
  std::uint32_t timeoutMs = 0;
  // Every holder asked, in the channel's order.
  std::vector<HolderOutcome> holders;
  // The replies of those that carried it out, in the same order.
  std::vector<ControlReply> replies;
  std::optional<QueueRefusal> queueFull;
};

// A request that raises events is first checked against every holder's
// queue (see EventsPlugChangeWouldQueue): when it would not fit in one of
// them, none is sent it, so all holders stay in one state. The request then
// goes to every holder at once; timeoutMs applies to the round, and a holder
// that has not taken the request when it runs out is withdrawn from, so one
// stalled program does not keep the others from carrying it out. With
// several holders, a trace request gives each its own file (see
// holder_trace_path.h).
ClientResult SendControlRequest(const ChannelNames& names, const ControlRequest& request,
                                std::uint32_t timeoutMs = 5000);

}  // namespace lyntosim
