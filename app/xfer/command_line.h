// spixfer's command line: POSIX-style options (-n 4, --count 4, --count=4,
// -- ends the options) read into one Options value, or one line saying what
// is wrong and what is valid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace spixfer {

enum class Mode {
  kTransfer,  // BYTES or -i FILE, once or --repeat times
  kScript,    // --script FILE
  kWatch,     // --watch
  kStatus,    // --status
  kHelp,      // --help
};

struct Options {
  Mode mode = Mode::kTransfer;
  std::string bytesText;               // BYTES arguments joined with blanks
  std::string inputFile;               // -i: bytes to send ("-" = standard input)
  std::string scriptFile;              // --script ("-" = standard input)
  std::string outputFile;              // -o: received bytes, binary ("-" = standard output)
  std::string expectText;              // -x BYTES
  std::string expectFile;              // --expect-file: bytes expected, binary
  std::optional<std::uint32_t> count;  // -n
  bool lsbFirst = false;
  std::uint32_t device = 0;
  std::uint32_t repeat = 1;
  std::uint32_t intervalMs = 0;
  bool quiet = false;
  bool keepGoing = false;
  std::optional<std::uint32_t> watchSeconds;  // --for
};

struct UsageError {
  std::string message;  // without the "spixfer: " prefix
};

using CommandLine = std::variant<Options, UsageError>;

// args without the program's name, as UTF-8.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// A whole number in decimal or 0x-hex within [low, high], else nullopt.
std::optional<std::uint32_t> ParseNumber(std::string_view text, std::uint32_t low,
                                         std::uint32_t high);

// The most --repeat and a script's repeat accept.
inline constexpr std::uint32_t kMaxRepeat = 1'000'000;
// The longest --interval, script wait and --for.
inline constexpr std::uint32_t kMaxWaitMs = 3'600'000;
inline constexpr std::uint32_t kMaxWatchSeconds = 1'000'000;

}  // namespace spixfer
