// spixfer.exe as a user runs it: copied with a device library into a fresh
// folder and started there with its own standard streams, on a control
// channel of its own that lyntosim.exe reaches.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/win32/call_journal.h"
#include "tests/win32/child_process.h"
#include "tests/win32/lyntosim_status.h"
#include "tests/win32/scratch_folder.h"

namespace spidemo::e2e {

enum class XferLibrary {
  kSimulated,  // the stand-in beside the program
  kJournaled,  // the journalling library in front of the stand-in
  kLacking,    // a library without one function
  kNone,       // none
};

struct XferRun {
  bool finished = false;
  DWORD exitCode = 0;
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

class XferFolder {
 public:
  // nullopt when the folder cannot be prepared (the reason in *error).
  static std::optional<XferFolder> Create(XferLibrary library, std::string* error,
                                          std::wstring_view lacking = L"");

  const std::wstring& Path() const { return folder_.Path(); }
  std::wstring File(std::wstring_view name) const { return folder_.File(name); }
  bool WriteFile(std::wstring_view name, std::string_view bytes) const;
  std::optional<std::string> ReadFile(std::wstring_view name) const {
    return ReadWholeFile(File(name));
  }

  // The environment of every run: the channel, and the target and more.
  void Set(std::wstring name, std::wstring value);

  // Runs spixfer.exe with the arguments to its end; input is its standard input.
  XferRun Run(const std::wstring& arguments, std::string_view input = {},
              DWORD timeoutMs = 60000) const;

  // Starts spixfer.exe and leaves it running, its standard output and error
  // going to files (stdout.txt, stderr.txt); with a pipe on standard input
  // when pipeInput, whose write end *inputWrite gets.
  std::optional<ChildProcess> Start(const std::wstring& arguments, DWORD creationFlags,
                                    HANDLE* inputWrite = nullptr) const;

  // lyntosim.exe on this folder's channel.
  ToolRun Sim(const std::wstring& command) const;
  std::optional<SimStatus> Status() const;
  // The journalling library's record (XferLibrary::kJournaled).
  std::vector<JournalEntry> Journal() const;

 private:
  XferFolder(ScratchFolder folder, std::wstring channel)
      : folder_(std::move(folder)), environment_{{L"LYNTOX_SIM_CHANNEL", std::move(channel)}} {}

  ScratchFolder folder_;
  std::vector<EnvironmentSetting> environment_;
  mutable unsigned runs_ = 0;
};

}  // namespace spidemo::e2e
