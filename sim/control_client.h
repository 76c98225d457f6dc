// lyntosim's end of the control channel: one request, carried to every
// program that holds the library on the channel, and their replies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/control_channel.h"
#include "sim/control_protocol.h"

namespace lyntosim {

enum class ClientError {
  kNone,
  kNoLibrary,   // no program in this session holds the library (on this channel)
  kBadChannel,  // the name is taken by something that is not our channel
  kBusy,        // another lyntosim kept the channel for the whole timeout
  kNoAnswer,    // a holder did not answer in time
  kBadReply,    // an answer did not make sense
  kRefused,     // a holder refused: its events would not fit, or it failed
};

struct ClientResult {
  ClientError error = ClientError::kNone;
  // One per program holding the library, in the channel's order; with an
  // error, those that answered before it.
  std::vector<ControlReply> replies;
  std::string message;  // what went wrong, for the user: one line
};

// A request that raises events is first checked against every holder's
// queue (see EventsRequestWouldQueue): when it would not fit in one of them,
// none is sent it, so all holders stay in one state. timeoutMs applies to
// each exchange with each holder; a request not yet taken when it runs out
// is withdrawn and never carried out. With several holders, a trace request
// gives each its own file (see holder_trace_path.h).
ClientResult SendControlRequest(const ChannelNames& names, const ControlRequest& request,
                                std::uint32_t timeoutMs = 5000);

}  // namespace lyntosim
