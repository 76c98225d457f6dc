/*
 * Turns the argument list into one Options value or a UsageError. A static table maps each short
 * and long name to a setter lambda that checks and stores the option's value. ParseCommandLine
 * walks the arguments and looks each option up in that table. It takes the value from the same
 * argument or the next one and calls the setter, while arguments that are not options are joined
 * into bytesText. After the walk, --help anywhere wins outright; otherwise CheckCombination
 * refuses options that do not belong to the chosen mode.
 */
#include "app/xfer/command_line.h"

#include <functional>

#include "app/xfer/byte_text.h"

namespace spixfer {
namespace {

using Setter = std::function<std::optional<std::string>(Options&, std::string_view)>;

// One row per option: its names, whether it takes a value, what it sets.
struct OptionRow {
  // FindShort skips rows whose shortName is 0, so long-only options are reached only through
  // FindLong.
  char shortName;  // 0: long name only
  std::string_view longName;
  bool takesValue;
  // The setter receives the value text, or an empty view for options that take none.
  Setter set;  // returns an error message, or nullopt
};

// Writes out only when the text parses within [low, high], so a refused value leaves the field as
// it was. The message names the option and its range, e.g. "--device takes a whole number from 0
// to 255 (decimal or 0x-hex), not \"300\"".
std::optional<std::string> Number(std::string_view option, std::string_view text, std::uint32_t low,
                                  std::uint32_t high, std::uint32_t& out) {
  const auto value = ParseNumber(text, low, high);
  if (!value) {
    return std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + " (decimal or 0x-hex), not \"" + std::string(text) + "\"";
  }
  out = *value;
  return std::nullopt;
}

// A later mode option overwrites an earlier one here; ParseCommandLine counts them separately so
// CheckCombination can refuse more than one.
std::optional<std::string> Switch(Options& o, Mode mode) {
  o.mode = mode;
  return std::nullopt;
}

// A function-local static is built once on first use, so the row pointers that FindLong and
// FindShort hand out stay valid for the whole run.
const std::vector<OptionRow>& Table() {
  static const std::vector<OptionRow> rows = {
      {'h', "help", false, [](Options& o, std::string_view) { return Switch(o, Mode::kHelp); }},
      {'i', "input", true,
       [](Options& o, std::string_view v) {
         o.inputFile = v;
         return std::optional<std::string>();
       }},
      {0, "script", true,
       [](Options& o, std::string_view v) {
         o.scriptFile = v;
         return Switch(o, Mode::kScript);
       }},
      {0, "watch", false, [](Options& o, std::string_view) { return Switch(o, Mode::kWatch); }},
      {0, "status", false, [](Options& o, std::string_view) { return Switch(o, Mode::kStatus); }},
      {'n', "count", true,
       [](Options& o, std::string_view v) -> std::optional<std::string> {
         // Parsed over the full 32-bit range first, so an oversized count gets its own message
         // naming the limit. For example "-n 5000" reports the 4096 limit, while "-n 0" or "-n
         // abc" reports the 1-to-4096 range.
         const auto n = ParseNumber(v, 0, 0xFFFFFFFF);
         if (!n || *n < 1) {
           return "--count takes a number of bytes from 1 to " + std::to_string(kMaxTransferBytes) +
                  " (decimal or 0x-hex), not \"" + std::string(v) + "\"";
         }
         if (*n > kMaxTransferBytes) {
           return "--count " + std::string(v) + " is above the limit of " +
                  std::to_string(kMaxTransferBytes) + " bytes per transfer";
         }
         o.count = *n;
         return std::nullopt;
       }},
      {'l', "lsb-first", false,
       [](Options& o, std::string_view) {
         o.lsbFirst = true;
         return std::optional<std::string>();
       }},
      {'m', "msb-first", false,
       [](Options& o, std::string_view) {
         o.lsbFirst = false;
         return std::optional<std::string>();
       }},
      {'d', "device", true,
       [](Options& o, std::string_view v) { return Number("--device", v, 0, 255, o.device); }},
      {'o', "out", true,
       [](Options& o, std::string_view v) {
         o.outputFile = v;
         return std::optional<std::string>();
       }},
      {'x', "expect", true,
       [](Options& o, std::string_view v) {
         o.expectText = v;
         return std::optional<std::string>();
       }},
      {0, "expect-file", true,
       [](Options& o, std::string_view v) {
         o.expectFile = v;
         return std::optional<std::string>();
       }},
      {'r', "repeat", true,
       [](Options& o, std::string_view v) {
         // Number checks only the range; the repeat count is stored as given, and 1 means a single
         // round.
         return Number("--repeat", v, 1, kMaxRepeat, o.repeat);
       }},
      {0, "interval", true,
       [](Options& o, std::string_view v) {
         return Number("--interval", v, 0, kMaxWaitMs, o.intervalMs);
       }},
      {'q', "quiet", false,
       [](Options& o, std::string_view) {
         o.quiet = true;
         return std::optional<std::string>();
       }},
      {0, "keep-going", false,
       [](Options& o, std::string_view) {
         o.keepGoing = true;
         return std::optional<std::string>();
       }},
      {0, "for", true,
       [](Options& o, std::string_view v) {
         // Parsed into a local so that watchSeconds stays nullopt when the number is refused;
         // CheckCombination tests whether it is set at all.
         std::uint32_t seconds = 0;
         auto error = Number("--for", v, 1, kMaxWatchSeconds, seconds);
         if (!error) o.watchSeconds = seconds;
         return error;
       }},
  };
  return rows;
}

// Linear search on the name without its leading dashes; the first matching row wins.
const OptionRow* FindLong(std::string_view name) {
  for (const OptionRow& row : Table()) {
    if (row.longName == name) return &row;
  }
  return nullptr;
}

const OptionRow* FindShort(char name) {
  for (const OptionRow& row : Table()) {
    if (row.shortName != 0 && row.shortName == name) return &row;
  }
  return nullptr;
}

// Options that only make sense in some modes, refused elsewhere.
std::optional<std::string> CheckCombination(const Options& o, bool sawModeTwice) {
  // Checked before anything else, so two mode options are refused even when their other options
  // would fit.
  if (sawModeTwice) return "--script, --watch and --status are each a mode of their own: give one";
  // Data given either way counts, so the script, watch and status checks below refuse BYTES and -i
  // alike.
  const bool hasData = !o.bytesText.empty() || !o.inputFile.empty();
  switch (o.mode) {
    case Mode::kHelp:
      return std::nullopt;
    case Mode::kTransfer:
      if (!o.bytesText.empty() && !o.inputFile.empty()) {
        return "give the bytes to send either as BYTES or with -i FILE, not both";
      }
      if (!hasData) return "nothing to send: give BYTES, -i FILE or --script FILE (--help)";
      if (!o.expectText.empty() && !o.expectFile.empty()) {
        return "give the expectation either with --expect or with --expect-file, not both";
      }
      // Any value set by --for is refused here, because the flag is only meaningful with --watch.
      if (o.watchSeconds) return "--for goes with --watch";
      break;
    case Mode::kScript:
      // count and watchSeconds count as present when set at all, while repeat and intervalMs are
      // compared with their defaults. As a result, an explicit "-r 1" or "--interval 0" passes.
      if (hasData || o.count || o.repeat != 1 || o.intervalMs != 0 || !o.expectText.empty() ||
          !o.expectFile.empty() || o.watchSeconds) {
        return "with --script the steps come from the script: BYTES, -i, -n, -x, --expect-file, "
               "-r, --interval and --for do not apply";
      }
      break;
    case Mode::kWatch:
    case Mode::kStatus:
      // This test is shared by watch and status; only --for differs between them, and it is
      // checked next.
      if (hasData || o.count || o.repeat != 1 || o.intervalMs != 0 || !o.expectText.empty() ||
          !o.expectFile.empty() || !o.outputFile.empty() || o.keepGoing || o.quiet) {
        return std::string(o.mode == Mode::kWatch ? "--watch" : "--status") +
               " takes only -d/--device" + (o.mode == Mode::kWatch ? " and --for" : "");
      }
      if (o.mode == Mode::kStatus && o.watchSeconds) return "--for goes with --watch";
      break;
  }
  // Counts how many of the three file options name "-"; only one of them may read standard input.
  int fromStdin = 0;
  for (const std::string* name : {&o.inputFile, &o.scriptFile, &o.expectFile}) {
    fromStdin += *name == "-" ? 1 : 0;
  }
  if (fromStdin > 1) return "only one of -i, --script and --expect-file can read standard input";
  return std::nullopt;
}

}  // namespace

// Accepts decimal, or hex after 0x or 0X, with no sign and no blanks. A bare "0x" is not treated
// as a prefix because its size is not above 2, and it then fails on 'x'. For example "0x1F"
// becomes base 16 with digits "1F", giving 31.
std::optional<std::uint32_t> ParseNumber(std::string_view text, std::uint32_t low,
                                         std::uint32_t high) {
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // At most 10 digits are allowed: 10 hex digits fit in 40 bits and 10 decimal digits stay below
  // 2^34. The 64-bit accumulator therefore cannot overflow before the range check.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    // 16 is not a valid digit in either base, so any character the three tests below do not match
    // fails the check.
    unsigned digit = 16;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  // The range is compared in 64 bits, so a value above high is refused rather than truncated.
  if (value < low || value > high) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  int modes = 0;
  bool optionsEnded = false;
  // apply matches the value's presence against the row, counts mode options, and calls the setter;
  // options without a value get an empty view.
  const auto apply = [&](const OptionRow& row, std::string_view shown,
                         std::optional<std::string_view> value) -> std::optional<std::string> {
    if (!row.takesValue && value) return std::string(shown) + " takes no value";
    if (row.takesValue && !value) return std::string(shown) + " needs a value";
    // Counted by name, so "--watch --watch" counts as two modes and is refused as well.
    if (row.longName == "script" || row.longName == "watch" || row.longName == "status") ++modes;
    return row.set(options, value.value_or(""));
  };
  bool help = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // next consumes the following argument by advancing k, so the loop skips over it. At the last
    // argument it yields nullopt, and apply then reports "needs a value". The taken value may
    // start with '-', as in "-i -".
    const auto next = [&]() -> std::optional<std::string_view> {
      if (k + 1 < args.size()) return std::string_view(args[++k]);
      return std::nullopt;
    };
    std::optional<std::string> error;
    // Non-options are arguments not starting with '-', empty arguments, a lone "-", and everything
    // after "--". They are joined with single blanks, so "01 02" and "01" "02" give the same
    // bytesText.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      if (!options.bytesText.empty()) options.bytesText += ' ';
      options.bytesText += arg;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      // The name stops at '='. "--count=4" looks up "count" with value "4"; "--help=x" finds help,
      // and apply refuses it with "takes no value".
      const std::string name = arg.substr(2, equals == std::string::npos ? arg.npos : equals - 2);
      const OptionRow* row = FindLong(name);
      if (row == nullptr) {
        return UsageError{"unknown option --" + name + " (spixfer --help lists them)"};
      }
      std::optional<std::string_view> value;
      if (equals != std::string::npos) {
        value = std::string_view(arg).substr(equals + 1);
      } else if (row->takesValue) {
        value = next();
      }
      error = apply(*row, "--" + name, value);
    } else {
      // Short options are not bundled. Only arg[1] names the option, and the rest of the argument
      // is its value ("-n4"), or an error if the option takes none ("-qv").
      const OptionRow* row = FindShort(arg[1]);
      if (row == nullptr) {
        return UsageError{"unknown option -" + std::string(1, arg[1]) +
                          " (spixfer --help lists them)"};
      }
      const std::string shown = "-" + std::string(1, arg[1]);
      if (arg.size() > 2 && !row->takesValue) {
        return UsageError{shown + " takes no value; give each option on its own"};
      }
      std::optional<std::string_view> value;
      if (row->takesValue) value = arg.size() > 2 ? std::string_view(arg).substr(2) : next();
      error = apply(*row, shown, value);
    }
    // Stops at the first error; later arguments are not examined.
    if (error) return UsageError{*error};
    // Kept as a flag because a later mode option could overwrite options.mode. An error after
    // --help still returns a UsageError, but CheckCombination is skipped.
    help = help || options.mode == Mode::kHelp;
  }
  if (help) {
    options.mode = Mode::kHelp;
    return options;
  }
  // modes > 1 tells CheckCombination whether mode options appeared more than once.
  if (auto error = CheckCombination(options, modes > 1)) return UsageError{*error};
  return options;
}

}  // namespace spixfer
