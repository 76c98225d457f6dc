// lyntosim.exe: plugs, unplugs and fault-injects the simulated adapter inside
// a running program that has LYNTOX.DLL loaded.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/channel/control_channel.h"
#include "sim/channel/control_client.h"
#include "sim/channel/holder_trace_path.h"
#include "sim/tool/lyntosim_cli.h"
#include "unicode/utf16_text.h"

namespace {

using lyntosim::kExitOk;
using lyntosim::kExitTraceNotStarted;
using lyntosim::kExitUsage;

// As UTF-8: command words are ASCII, a trace file's name may be anything.
std::string ToUtf8(const wchar_t* text) {
  // Each wchar_t is taken as one UTF-16 code unit, which holds because wchar_t is 16 bits on
  // Windows; a surrogate pair is copied as two units and left to Utf16ToUtf8 to convert.
  std::u16string wide;
  for (; *text; ++text) wide += static_cast<char16_t>(*text);
  return unicode::Utf16ToUtf8(wide);
}

// The library runs in another process with its own current folder.
std::u16string FullPath(const std::u16string& path) {
  const std::wstring in(path.begin(), path.end());
  // Called with a zero-sized buffer, GetFullPathNameW returns the size needed including the
  // terminating null; 0 means it failed, and the path then goes on as given.
  const DWORD needed = GetFullPathNameW(in.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring out(needed, L'\0');
  const DWORD length = GetFullPathNameW(in.c_str(), needed, out.data(), nullptr);
  // The second call returns the length without the null, so a result of needed or more means the
  // buffer was still too small; the path is then kept as given instead of being cut short.
  if (length == 0 || length >= needed) return path;
  return std::u16string(out.begin(), out.begin() + length);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  // argv[0] is the program name, so the words start at index 1, as ParseCommandLine expects.
  for (int i = 1; i < argc; ++i) args.push_back(ToUtf8(argv[i]));

  lyntosim::CliCommand command = lyntosim::ParseCommandLine(args);
  if (command.help) {
    std::fputs(lyntosim::HelpText().c_str(), stdout);
    return kExitOk;
  }
  if (!command.request) {
    std::fprintf(stderr, "lyntosim: %s\n", command.error.c_str());
    return kExitUsage;
  }
  // The path is rewritten in place inside the request, so the request sent below carries the full
  // form; the length limit is checked after expansion because a short relative name can grow past
  // it.
  std::u16string& tracePath = command.request->tracePath;
  if (!tracePath.empty()) {
    tracePath = FullPath(tracePath);
    if (tracePath.size() > lyntosim::kMaxTraceRequestPath) {
      std::fprintf(stderr, "lyntosim: The trace file's full path is longer than %u characters.\n",
                   static_cast<unsigned>(lyntosim::kMaxTraceRequestPath));
      return kExitUsage;
    }
  }
  std::u16string& flashPath = command.request->flashPath;
  if (!flashPath.empty()) {
    flashPath = FullPath(flashPath);
    // The flash file is held to the same kMaxTraceRequestPath limit as the trace file.
    if (flashPath.size() > lyntosim::kMaxTraceRequestPath) {
      std::fprintf(stderr, "lyntosim: The file's full path is longer than %u characters.\n",
                   static_cast<unsigned>(lyntosim::kMaxTraceRequestPath));
      return kExitUsage;
    }
  }
  const auto names = lyntosim::ChannelNamesFromEnvironment();
  if (!names) {
    std::fprintf(stderr, "lyntosim: %s must be 1 to 64 letters, digits, '.', '-' or '_'.\n",
                 lyntosim::kChannelVariable);
    return kExitUsage;
  }
  const lyntosim::ClientResult result = lyntosim::SendControlRequest(*names, *command.request);
  // What those that carried it out said, even when others did not.
  std::fputs(lyntosim::FormatReplies(*command.request, result.replies).c_str(), stdout);
  if (result.error != lyntosim::ClientError::kNone) {
    // Flushing stdout first keeps the replies printed above ahead of the failure lines when both
    // streams go to one console or file.
    std::fflush(stdout);
    for (const std::string& line : lyntosim::FailureLines(*command.request, result)) {
      std::fprintf(stderr, "lyntosim: %s\n", line.c_str());
    }
    return lyntosim::ExitStatusFor(result);
  }
  const auto fileFailures = lyntosim::FileFailureLines(*command.request, result.replies);
  if (!fileFailures.empty()) {
    std::fflush(stdout);
    for (const std::string& line : fileFailures)
      std::fprintf(stderr, "lyntosim: %s\n", line.c_str());
    // File failures are only looked at once every program was reached, and this exit takes
    // precedence over a trace that did not start.
    return lyntosim::kExitFileFailed;
  }
  const auto started = [](const lyntosim::ControlReply& reply) {
    return reply.status.trace.active;
  };
  // The check applies only when a trace was asked for; with an empty reply list all_of is true, so
  // the exit is then kExitOk.
  if (!tracePath.empty() && !std::ranges::all_of(result.replies, started)) {
    return kExitTraceNotStarted;
  }
  return kExitOk;
}
