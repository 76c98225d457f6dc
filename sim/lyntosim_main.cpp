// lyntosim.exe: plugs, unplugs and fault-injects the simulated adapter inside
// a running program that has LYNTOX.DLL loaded.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sim/control_channel.h"
#include "sim/control_client.h"
#include "sim/lyntosim_cli.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitUnreachable = 2;
// 3 is kept for the trace command.
constexpr int kExitRefused = 4;

// Command words are ASCII; anything else is kept recognisably wrong.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));

  const lyntosim::CliCommand command = lyntosim::ParseCommandLine(args);
  if (command.help) {
    std::fputs(lyntosim::HelpText().c_str(), stdout);
    return kExitOk;
  }
  if (!command.request) {
    std::fprintf(stderr, "lyntosim: %s\n", command.error.c_str());
    return kExitUsage;
  }
  const auto names = lyntosim::ChannelNamesFromEnvironment();
  if (!names) {
    std::fprintf(stderr, "lyntosim: %s must be 1 to 64 letters, digits, '.', '-' or '_'.\n",
                 lyntosim::kChannelVariable);
    return kExitUsage;
  }
  const lyntosim::ClientResult result = lyntosim::SendControlRequest(*names, *command.request);
  if (result.error != lyntosim::ClientError::kNone) {
    std::fprintf(stderr, "lyntosim: %s\n", result.message.c_str());
    return result.error == lyntosim::ClientError::kRefused ? kExitRefused : kExitUnreachable;
  }
  std::fputs(lyntosim::FormatReplies(*command.request, result.replies).c_str(), stdout);
  return kExitOk;
}
