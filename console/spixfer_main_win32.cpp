// spixfer.exe: the console companion. Everything it decides is in the
// portable core (app/xfer); this file reads the files, loads LYNTOX.DLL,
// opens the adapter and hands the plan to the runner.
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "app/xfer/byte_text.h"
#include "app/xfer/command_line.h"
#include "app/xfer/exit_status.h"
#include "app/xfer/plan_runner.h"
#include "app/xfer/transfer_plan.h"
#include "app/xfer/usage_text.h"
#include "console/adapter_port_win32.h"
#include "console/console_stop_win32.h"
#include "console/console_streams_win32.h"
#include "console/watch_win32.h"
#include "device/library_loader_win32.h"

namespace spixfer {
namespace {

using spidemo::LibraryStatus;
using spidemo::LyntoxLibrary;

// Results as text lines on standard output, or as bytes to the -o file.
class ResultOutput : public RunOutput {
 public:
  ResultOutput(ConsoleStreams& streams, OutputFile* file) : streams_(streams), file_(file) {}
  // With an -o file every batch of received bytes goes there untouched and nothing is printed;
  // without one, each batch becomes one formatted text line ending in CR LF on standard output.
  void Received(std::span<const std::uint8_t> bytes) override {
    if (file_ != nullptr) {
      // Only the first failed write produces a diagnostic line; writeFailed_ keeps later failures
      // from repeating it.
      if (!file_->Write(bytes) && !writeFailed_) {
        writeFailed_ = true;
        streams_.Diagnostic("the received bytes could not all be written to the -o file");
      }
      return;
    }
    std::string line = FormatBytesLine(bytes);
    line += "\r\n";
    streams_.Out(line);
  }
  void Diagnostic(std::string_view line) override { streams_.Diagnostic(line); }

 private:
  ConsoleStreams& streams_;
  OutputFile* file_;
  bool writeFailed_ = false;
};

// Exit status 2 with its line, or 0 when every function is bound.
int CheckLibrary(const LyntoxLibrary& library, ConsoleStreams& streams) {
  // Callers test the result as a condition and return it when it is non-zero, so kLoaded must map
  // to zero to let them go on.
  switch (library.Binding().status) {
    case LibraryStatus::kLoaded:
      return kExitDone;
    case LibraryStatus::kNotFound:
      streams.Diagnostic(
          "LYNTOX.DLL not found beside spixfer.exe or in the system folder (nothing was sent)");
      return kExitNoLibrary;
    case LibraryStatus::kMissingExport:
      streams.Diagnostic("LYNTOX.DLL lacks the function " + library.Binding().missingExport +
                         " (nothing was sent)");
      return kExitNoLibrary;
  }
  // Reached only for a status value outside the listed enumerators, which is treated as a library
  // that cannot be used.
  return kExitNoLibrary;
}

std::string OpenFailure(std::uint32_t device) {
  return "adapter " + std::to_string(device) +
         " could not be opened (LYNTO_OpenDevice failed): is it plugged in?";
}

int RunTransfers(const Options& options, ConsoleStreams& streams) {
  // The stop object is made first so it outlives the adapter that is later put under its guard.
  ConsoleStop stop;
  // The library first: without it nothing else matters. Then everything is
  // read and checked before the adapter is opened.
  const LyntoxLibrary library;
  if (const int status = CheckLibrary(library, streams)) return status;
  InputFiles files;
  std::string scriptText;
  // Each non-empty name is read whole into its slot; with only an input file named, the expect and
  // script slots are skipped, and the first unreadable file ends the run with the usage status
  // before any plan is built.
  for (auto [name, into] :
       {std::pair{&options.inputFile, &files.input}, std::pair{&options.expectFile, &files.expect},
        std::pair{&options.scriptFile, &scriptText}}) {
    if (name->empty()) continue;
    FileRead read = ReadWholeFile(*name);
    if (!read.contents) {
      streams.Diagnostic(read.error);
      return kExitUsage;
    }
    *into = std::move(*read.contents);
  }
  // A script read from "-" is called "standard input" in plan messages instead of by that
  // one-character name.
  PlanResult planned =
      options.mode == Mode::kScript
          ? PlanScript(options, scriptText,
                       options.scriptFile == "-" ? "standard input" : options.scriptFile)
          : PlanTransfer(options, files);
  if (const auto* error = std::get_if<PlanError>(&planned)) {
    streams.Diagnostic(error->message);
    return kExitUsage;
  }
  const TransferPlan& plan = std::get<TransferPlan>(planned);

  // Open reports failure only through outError, so the error text decides; an empty -o name leaves
  // outFile empty and results go to standard output.
  std::string outError;
  std::optional<OutputFile> outFile =
      options.outputFile.empty() ? std::nullopt : OutputFile::Open(options.outputFile, &outError);
  if (!outError.empty()) {
    streams.Diagnostic(outError);
    return kExitUsage;
  }

  LibraryAdapter adapter(library.Binding().api, options.device, stop.Event(), ConsoleStop::Flag());
  stop.Guard(&adapter);
  int status = kExitDone;
  // Requested() is checked first, so an open that failed because of Ctrl+C is reported as an
  // interruption, not as a missing adapter.
  if (!adapter.Open()) {
    if (stop.Requested()) {
      streams.Diagnostic("interrupted");
      status = kExitInterrupted;
    } else {
      streams.Diagnostic(OpenFailure(options.device));
      status = kExitAdapter;
    }
  } else {
    // outFile lives to the end of this function, so the pointer handed to ResultOutput stays valid
    // for the whole of RunPlan.
    ResultOutput output(streams, outFile ? &*outFile : nullptr);
    status = RunPlan(plan, adapter, output).exitStatus;
  }
  // Both branches reach Close, and MainDone comes after it.
  adapter.Close();
  stop.MainDone();
  return status;
}

// Prints the library's path, then opens and at once closes the adapter; the result line goes to
// standard output either way, and a failed open also adds a diagnostic and the adapter exit
// status.
int RunStatus(const Options& options, ConsoleStreams& streams) {
  ConsoleStop stop;
  const LyntoxLibrary library;
  if (const int status = CheckLibrary(library, streams)) return status;
  wchar_t path[MAX_PATH] = L"";
  const HMODULE module = GetModuleHandleW(L"LYNTOX.DLL");
  // When the module or its name cannot be found, n is 0 and the line shows an empty path.
  const DWORD n = module ? GetModuleFileNameW(module, path, MAX_PATH) : 0;
  streams.Out("library: " + Utf8(std::wstring_view(path, n)) + "\r\n");
  LibraryAdapter adapter(library.Binding().api, options.device, stop.Event(), ConsoleStop::Flag());
  stop.Guard(&adapter);
  const bool opened = adapter.Open();
  adapter.Close();
  stop.MainDone();
  streams.Out("adapter " + std::to_string(options.device) +
              (opened ? ": opened and closed again\r\n" : ": could not be opened\r\n"));
  if (!opened) {
    streams.Diagnostic(OpenFailure(options.device));
    return kExitAdapter;
  }
  return kExitDone;
}

int Run(int argc, wchar_t** argv) {
  ConsoleStreams streams;
  std::vector<std::string> args;
  // argv[0], the program itself, is skipped; the rest arrive as UTF-16 and are parsed as UTF-8.
  for (int k = 1; k < argc; ++k) args.push_back(Utf8(argv[k]));
  const CommandLine line = ParseCommandLine(args);
  if (const auto* error = std::get_if<UsageError>(&line)) {
    streams.Diagnostic(error->message);
    return kExitUsage;
  }
  const Options& options = std::get<Options>(line);
  switch (options.mode) {
    case Mode::kHelp:
      streams.Out(std::string(kUsageText));
      return kExitDone;
    case Mode::kStatus:
      return RunStatus(options, streams);
    case Mode::kWatch: {
      // Watch gets its own stop object and library, both alive until it returns.
      ConsoleStop stop;
      const LyntoxLibrary library;
      if (const int status = CheckLibrary(library, streams)) return status;
      return Watch(library.Binding().api, options, stop, streams);
    }
    case Mode::kTransfer:
    case Mode::kScript:
      return RunTransfers(options, streams);
  }
  // Only reached for a mode value outside the listed enumerators.
  return kExitUsage;
}

}  // namespace
}  // namespace spixfer

// The streams object made in Run is already destroyed when an exception gets here, so a new one
// prints the message.
int wmain(int argc, wchar_t** argv) {
  try {
    return spixfer::Run(argc, argv);
  } catch (const std::exception& e) {
    // Out of memory, say: every adapter opened was closed by its owner's destructor.
    spixfer::ConsoleStreams().Diagnostic(std::string("stopped: ") + e.what());
    return spixfer::kExitUsage;
  }
}
