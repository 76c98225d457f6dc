// One request/reply exchange in a holder's ControlBlock, and whose turn it is.
//
// The block's exchange word holds a sequence number and a state, changed only
// by atomic compare-and-swap, so a request is either taken by the holder or
// withdrawn by its client, never both:
//   idle/answered --client posts--> posted --holder takes--> taken
//   posted --client gives up--> idle (withdrawn: it will never run)
//   taken --holder has written the reply--> answered
// The client writes the request's fields only while no request is posted or
// taken, and reads the reply only once the word says "answered" with its own
// sequence number, which the reply echoes as well. So a reply to a request
// someone gave up on is never taken for a later one, and the holder never
// reads a request that is still being written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "sim/channel/control_protocol.h"

namespace lyntosim {

enum class ExchangeState : std::uint32_t { kIdle = 0, kPosted = 1, kTaken = 2, kAnswered = 3 };

inline constexpr std::uint32_t kSequenceMask = 0x3FFFFFFF;  // 30 bits; the state takes 2

struct Exchange {
  std::uint32_t sequence = 0;
  ExchangeState state = ExchangeState::kIdle;
};

std::uint32_t PackExchange(Exchange exchange);
Exchange UnpackExchange(std::uint32_t word);
Exchange LoadExchange(ControlBlock& block);

// --- lyntosim's side (one client at a time: it holds the channel's lock) ---

// Writes request under the next sequence number and marks it posted; a
// request a vanished client left posted is withdrawn first. nullopt while
// the holder is still carrying out an earlier request.
std::optional<std::uint32_t> PostRequest(ControlBlock& block, const ControlRequest& request);

enum class ReplyCheck {
  kWaiting,   // still posted or being carried out
  kAnswered,  // reply holds the answer
  kLost,      // the exchange moved to another number: someone else wrote to it
};
ReplyCheck CheckReply(ControlBlock& block, std::uint32_t sequence, RawReply& reply);

enum class GiveUpResult {
  kWithdrawn,  // the holder had not taken it and now never will
  kTaken,      // the holder is carrying it out; it runs once, to its end
  kAnswered,   // the answer came in after all
  kLost,
};
GiveUpResult GiveUp(ControlBlock& block, std::uint32_t sequence);

// --- the holder's side ---

using RequestHandler = std::function<ControlReply(const ControlRequest&)>;
using StatusReader = std::function<StatusReport()>;

// Takes the posted request, if any, carries it out with handle and answers.
// A request out of range gets kBadRequest; whatever handle throws becomes a
// kFailed reply, so nothing escapes to the thread that serves the channel.
// False when no request was waiting.
bool AnswerPosted(ControlBlock& block, const RequestHandler& handle, const StatusReader& status);

}  // namespace lyntosim
