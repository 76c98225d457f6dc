/*
 * Builds the plan for a command-line transfer and checks every size rule before anything is sent.
 * It makes one send from BYTES or the input file, cut to -n when that is given. An expect from
 * --expect or --expect-file may follow it. With --repeat N, a repeat step adds N−1 more rounds of
 * the same steps, each round starting with the interval wait when one is given.
 */
#include "app/xfer/transfer_plan.h"

#include "app/xfer/byte_text.h"

namespace spixfer {
namespace {

// Plural(1, "byte") gives "1 byte" and Plural(3, "byte") gives "3 bytes".
std::string Plural(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// An expectation no longer than the transfer it checks.
std::optional<std::string> CheckExpectLength(std::size_t expected, std::size_t sent,
                                             std::string_view what) {
  if (expected <= sent) return std::nullopt;
  return std::string(what) + " holds " + Plural(expected, "byte") + " but the transfer moves " +
         std::to_string(sent);
}

}  // namespace

PlanResult PlanTransfer(const Options& options, const InputFiles& files) {
  Step send = Step::Send({});
  if (!options.inputFile.empty()) {
    const std::string name = options.inputFile == "-" ? "standard input" : options.inputFile;
    if (files.input.empty()) return PlanError{std::string(name) + " is empty: nothing to send"};
    // A file over the limit is accepted when -n is given, because the command line keeps -n at
    // 4096 or less. A 10000-byte file with -n 16 sends its first 16 bytes.
    if (files.input.size() > kMaxTransferBytes && !options.count) {
      return PlanError{std::string(name) + " holds " + std::to_string(files.input.size()) +
                       " bytes, above the limit of " + std::to_string(kMaxTransferBytes) +
                       " per transfer (-n N sends the first N)"};
    }
    send.bytes.assign(files.input.begin(), files.input.end());
  } else {
    ParsedBytes parsed = ParseBytes(options.bytesText, Wildcards::kRefused);
    if (parsed.error) return PlanError{DescribeBytesError(*parsed.error)};
    if (parsed.values.empty()) return PlanError{"no bytes to send in the BYTES given"};
    send.bytes = std::move(parsed.values);
  }
  if (options.count) {
    // -n only shortens the send; asking for more bytes than were given is refused rather than
    // padded.
    if (*options.count > send.bytes.size()) {
      return PlanError{"--count " + std::to_string(*options.count) + " is more than the " +
                       Plural(send.bytes.size(), "byte") + " given (nothing is padded)"};
    }
    send.bytes.resize(*options.count);
  }

  std::vector<Step> once = {send};
  if (!options.expectText.empty()) {
    ParsedBytes parsed = ParseBytes(options.expectText, Wildcards::kAllowed);
    if (parsed.error) return PlanError{"--expect: " + DescribeBytesError(*parsed.error)};
    if (auto error = CheckExpectLength(parsed.values.size(), send.bytes.size(), "--expect")) {
      return PlanError{*error};
    }
    once.push_back(Step::Expect(std::move(parsed.values), std::move(parsed.mask)));
  } else if (!options.expectFile.empty()) {
    if (files.expect.empty()) return PlanError{"--expect-file " + options.expectFile + " is empty"};
    if (auto error = CheckExpectLength(files.expect.size(), send.bytes.size(),
                                       "--expect-file " + options.expectFile)) {
      return PlanError{*error};
    }
    // A file expectation has no wildcards, so every mask byte is 0xFF.
    once.push_back(Step::Expect({files.expect.begin(), files.expect.end()},
                                std::vector<std::uint8_t>(files.expect.size(), 0xFF)));
  }

  TransferPlan plan;
  plan.msbFirst = !options.lsbFirst;
  plan.keepGoing = options.keepGoing;
  plan.quiet = options.quiet;
  plan.steps = once;
  // With "-r 3 --interval 10" the steps become: send, expect, then repeat 2 × [wait 10, send,
  // expect]. The wait falls between rounds, never before the first round or after the last.
  if (options.repeat > 1) {
    std::vector<Step> again;
    if (options.intervalMs > 0) again.push_back(Step::Wait(options.intervalMs));
    again.insert(again.end(), once.begin(), once.end());
    plan.steps.push_back(Step::Repeat(options.repeat - 1, std::move(again)));
  }
  return plan;
}

}  // namespace spixfer
