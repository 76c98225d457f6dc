// lyntosim's end of the control channel: one request, one reply.
#pragma once

#include <cstdint>
#include <string>

#include "sim/control_channel.h"
#include "sim/control_protocol.h"

namespace lyntosim {

enum class ClientError {
  kNone,
  kNoLibrary,   // no program in this session holds the library (on this channel)
  kBadChannel,  // the name is taken by something that is not our channel
  kBusy,        // another lyntosim kept the channel for the whole timeout
  kNoAnswer,    // the library did not answer in time
  kBadReply,    // the answer did not make sense
};

struct ClientResult {
  ClientError error = ClientError::kNone;
  ControlReply reply;
  std::string message;  // what went wrong, for the user
};

ClientResult SendControlRequest(const ChannelNames& names, const ControlRequest& request,
                                std::uint32_t timeoutMs = 5000);

}  // namespace lyntosim
