/*
 * Passes one request and its reply through a shared control block, guarded by one atomic word that
 * packs a sequence number with a state. A client posts a request and moves the word to posted. The
 * holder claims it as taken, answers, and moves it to answered. A client that runs out of time
 * withdraws a still-posted request back to idle. Every move except the final answered store is a
 * compare-exchange, so the two sides never both win the same request.
 */
#include "sim/channel/control_exchange.h"

#include <atomic>
#include <cstddef>
#include <cstring>

namespace lyntosim {

namespace {

// Succeeds only when the word still equals from exactly, sequence included, so a stale view
// changes nothing.
bool Swap(ControlBlock& block, Exchange from, Exchange to) {
  std::uint32_t expected = PackExchange(from);
  return SharedWord(block.exchange)
      .compare_exchange_strong(expected, PackExchange(to), std::memory_order_acq_rel);
}

ControlReply FailedReply(const StatusReader& status) {
  ControlReply reply;
  reply.result = ReplyResult::kFailed;
  try {
    reply.status = status();
  } catch (...) {
  }
  return reply;
}

}  // namespace

std::uint32_t PackExchange(Exchange exchange) {
  // The sequence takes the high bits and the state the low two: sequence 5 packs to 20 plus the
  // state's value.
  return (exchange.sequence & kSequenceMask) << 2 | static_cast<std::uint32_t>(exchange.state);
}

Exchange UnpackExchange(std::uint32_t word) {
  return Exchange{word >> 2, static_cast<ExchangeState>(word & 3)};
}

Exchange LoadExchange(ControlBlock& block) {
  return UnpackExchange(SharedWord(block.exchange).load(std::memory_order_acquire));
}

std::optional<std::uint32_t> PostRequest(ControlBlock& block, const ControlRequest& request) {
  Exchange now = LoadExchange(block);
  if (now.state == ExchangeState::kPosted) {
    // Left by a client that ended mid-request: it is nobody's any more.
    Swap(block, now, Exchange{now.sequence, ExchangeState::kIdle});
    now = LoadExchange(block);
  }
  if (now.state == ExchangeState::kTaken || now.state == ExchangeState::kPosted) {
    return std::nullopt;
  }
  // One past the last sequence, wrapping within the mask, so a reply left from the previous
  // request does not match.
  const std::uint32_t sequence = (now.sequence + 1) & kSequenceMask;
  const RawRequest raw = EncodeRequest(request, sequence);
  std::memcpy(&block.request, &raw, sizeof raw);
  // Only a client holding the lock moves the word out of idle or answered.
  if (!Swap(block, now, Exchange{sequence, ExchangeState::kPosted})) return std::nullopt;
  return sequence;
}

ReplyCheck CheckReply(ControlBlock& block, std::uint32_t sequence, RawReply& reply) {
  const Exchange now = LoadExchange(block);
  if (now.sequence != sequence) return ReplyCheck::kLost;
  if (now.state == ExchangeState::kPosted || now.state == ExchangeState::kTaken) {
    return ReplyCheck::kWaiting;
  }
  if (now.state != ExchangeState::kAnswered) return ReplyCheck::kLost;
  std::memcpy(&reply, &block.reply, sizeof reply);
  return reply.sequence == sequence ? ReplyCheck::kAnswered : ReplyCheck::kLost;
}

GiveUpResult GiveUp(ControlBlock& block, std::uint32_t sequence) {
  // Withdrawing works only while the holder has not claimed the request; otherwise the current
  // word tells what became of it.
  if (Swap(block, Exchange{sequence, ExchangeState::kPosted},
           Exchange{sequence, ExchangeState::kIdle})) {
    return GiveUpResult::kWithdrawn;
  }
  const Exchange now = LoadExchange(block);
  if (now.sequence != sequence) return GiveUpResult::kLost;
  switch (now.state) {
    case ExchangeState::kTaken:
      return GiveUpResult::kTaken;
    case ExchangeState::kAnswered:
      return GiveUpResult::kAnswered;
    case ExchangeState::kIdle:
    case ExchangeState::kPosted:
      break;
  }
  return GiveUpResult::kLost;
}

bool AnswerPosted(ControlBlock& block, const RequestHandler& handle, const StatusReader& status) {
  const Exchange posted = LoadExchange(block);
  if (posted.state != ExchangeState::kPosted) return false;
  // Claiming it as taken first keeps a client's GiveUp from withdrawing it while it runs.
  if (!Swap(block, posted, Exchange{posted.sequence, ExchangeState::kTaken})) return false;

  // One copy of the request, taken before looking at any of it.
  RawRequest raw;
  std::memcpy(&raw, &block.request, sizeof raw);
  const auto request = raw.sequence == posted.sequence ? DecodeRequest(raw) : std::nullopt;
  ControlReply reply;
  try {
    if (request) {
      reply = handle(*request);
    } else {
      reply.result = ReplyResult::kBadRequest;
      reply.status = status();
    }
  } catch (...) {
    // A throwing handler still answers, as failed, so the client is not left waiting.
    reply = FailedReply(status);
  }
  const RawReply out = EncodeReply(reply, posted.sequence);
  std::memcpy(&block.reply, &out, sizeof out);
  // Only now may the client read it.
  SharedWord(block.exchange)
      .store(PackExchange(Exchange{posted.sequence, ExchangeState::kAnswered}),
             std::memory_order_release);
  return true;
}

}  // namespace lyntosim
