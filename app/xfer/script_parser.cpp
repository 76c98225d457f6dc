// The script mode: one step per line, checked whole before any plan is made.
//
//   # comment            (anywhere on a line)
//   msb | lsb            the stream mode of the following sends
//   send BYTES           one transfer
//   expect BYTES         checks what the last send received ("??" = any byte)
//   wait MS              0 to 3600000 milliseconds
//   repeat N ... end     the lines between, N times (1 to 1000000); may nest
#include <cctype>

#include "app/xfer/byte_text.h"
#include "app/xfer/transfer_plan.h"

namespace spixfer {
namespace {

// Deep enough for any real script, shallow enough for the runner's stack.
constexpr std::size_t kMaxNesting = 64;

// text has already had its comment and line end removed; number counts from 1.
struct Line {
  std::string_view text;  // without the comment and the line end
  std::size_t number = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

class ScriptReader {
 public:
  ScriptReader(std::string_view name) : name_(name) {}

  PlanResult Read(std::string_view text) {
    // A byte order mark is skipped only at the very start of the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
    // open is a stack of step lists being filled, with steps_ at the bottom and each open repeat's
    // body above it. openedOn holds the line each open repeat started on.
    std::vector<std::vector<Step>*> open = {&steps_};
    std::vector<std::size_t> openedOn;
    std::size_t number = 0;
    // The number == 0 test lets an empty script still read one blank line. Breaking when the text
    // is used up means a final line end adds no extra line.
    while (!text.empty() || number == 0) {
      ++number;
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // A '#' cuts off the rest of the line, including in the middle of BYTES.
      if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
        line = line.substr(0, hash);
      }
      if (auto error = ReadLine({line, number}, open, openedOn)) return PlanError{*error};
      if (text.empty()) break;
    }
    if (open.size() > 1) {
      // Only the innermost unclosed repeat is reported, at column 1 of its line.
      return PlanError{Where(openedOn.back(), 1) + "repeat without its end"};
    }
    if (sends_ == 0) return PlanError{std::string(name_) + ": no send in the script"};
    TransferPlan plan;
    plan.steps = std::move(steps_);
    plan.source = name_;
    return plan;
  }

 private:
  std::string Where(std::size_t line, std::size_t column) const {
    return std::string(name_) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
  }

  std::optional<std::string> ReadLine(const Line& line, std::vector<std::vector<Step>*>& open,
                                      std::vector<std::size_t>& openedOn) {
    std::size_t at = 0;
    while (at < line.text.size() && IsBlank(line.text[at])) ++at;
    if (at == line.text.size()) return std::nullopt;
    std::size_t wordEnd = at;
    while (wordEnd < line.text.size() && !IsBlank(line.text[wordEnd])) ++wordEnd;
    std::string word(line.text.substr(at, wordEnd - at));
    // Step words are case-insensitive, so "SEND" reads as "send"; the arguments keep their case.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t argAt = wordEnd;
    while (argAt < line.text.size() && IsBlank(line.text[argAt])) ++argAt;
    std::string_view argument = line.text.substr(argAt);
    while (!argument.empty() && IsBlank(argument.back())) argument.remove_suffix(1);
    // Positions for messages, made only when there is one to give.
    const auto where = [&] { return Where(line.number, at + 1); };
    const auto argWhere = [&] { return Where(line.number, argAt + 1); };
    const auto here = static_cast<std::uint32_t>(line.number);
    // New steps go into the innermost open repeat's body, or into the top level when no repeat is
    // open.
    std::vector<Step>& into = *open.back();

    const auto noArgument = [&]() -> std::optional<std::string> {
      if (argument.empty()) return std::nullopt;
      return argWhere() + word + " takes nothing after it";
    };
    const auto number = [&](std::uint32_t low, std::uint32_t high,
                            std::uint32_t& out) -> std::optional<std::string> {
      const auto value = ParseNumber(argument, low, high);
      if (!value) {
        return argWhere() + word + " takes a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) +
               (argument.empty() ? "" : ", not \"" + std::string(argument) + "\"");
      }
      out = *value;
      return std::nullopt;
    };
    // ParseBytes reports offsets within the argument, so argAt is added to get the column. An
    // argument starting at offset 5 with an error at offset 3 gives column 9.
    const auto bytes = [&](Wildcards wildcards, ParsedBytes& parsed) -> std::optional<std::string> {
      parsed = ParseBytes(argument, wildcards);
      if (parsed.error) {
        return Where(line.number, argAt + parsed.error->offset + 1) +
               DescribeBytesError(*parsed.error);
      }
      if (parsed.values.empty()) return argWhere() + word + " needs BYTES";
      return std::nullopt;
    };

    if (word == "msb" || word == "lsb") {
      if (auto error = noArgument()) return error;
      into.push_back(Step::Order(word == "msb", here));
    } else if (word == "send") {
      ParsedBytes parsed;
      if (auto error = bytes(Wildcards::kRefused, parsed)) return error;
      // This is the size of the last send read in file order, so an expect after a repeat's end is
      // checked against the last send inside that repeat.
      lastSendSize_ = parsed.values.size();
      ++sends_;
      into.push_back(Step::Send(std::move(parsed.values), here));
    } else if (word == "expect") {
      ParsedBytes parsed;
      if (auto error = bytes(Wildcards::kAllowed, parsed)) return error;
      if (sends_ == 0) return where() + "expect before any send: it checks the last send";
      // An expect may be shorter than its send. A longer one is refused because CompareExpected
      // counts every byte past what was received as differing.
      if (parsed.values.size() > lastSendSize_) {
        return argWhere() + "expect holds " + std::to_string(parsed.values.size()) +
               " bytes but the send before it moves " + std::to_string(lastSendSize_);
      }
      into.push_back(Step::Expect(std::move(parsed.values), std::move(parsed.mask), here));
    } else if (word == "wait") {
      std::uint32_t ms = 0;
      if (auto error = number(0, kMaxWaitMs, ms)) return error;
      into.push_back(Step::Wait(ms, here));
    } else if (word == "repeat") {
      std::uint32_t times = 0;
      if (auto error = number(1, kMaxRepeat, times)) return error;
      // open holds the top level plus one list per open repeat, so at most 64 repeats can be open
      // at once.
      if (open.size() > kMaxNesting) {
        return where() + "repeat nested deeper than " + std::to_string(kMaxNesting);
      }
      into.push_back(Step::Repeat(times, {}, here));
      // This pointer into into's last element stays valid: while the repeat is open, new steps go
      // into its body and nothing is pushed into into until its end pops it.
      open.push_back(&into.back().body);
      openedOn.push_back(line.number);
    } else if (word == "end") {
      if (auto error = noArgument()) return error;
      // open.size() of 1 means only the top level is open, with no repeat to close.
      if (open.size() == 1) return where() + "end without a repeat";
      open.pop_back();
      openedOn.pop_back();
    } else {
      return where() + "unknown step \"" + word +
             "\" (valid: msb, lsb, send, expect, wait, repeat, end)";
    }
    return std::nullopt;
  }

  std::string name_;
  std::vector<Step> steps_;
  std::size_t sends_ = 0;
  std::size_t lastSendSize_ = 0;
};

}  // namespace

// Only bit order, keep-going and quiet come from the options. ParseCommandLine refuses the other
// transfer options together with --script.
PlanResult PlanScript(const Options& options, std::string_view scriptText,
                      std::string_view scriptName) {
  PlanResult result = ScriptReader(scriptName).Read(scriptText);
  if (auto* plan = std::get_if<TransferPlan>(&result)) {
    plan->msbFirst = !options.lsbFirst;
    plan->keepGoing = options.keepGoing;
    plan->quiet = options.quiet;
  }
  return result;
}

}  // namespace spixfer
