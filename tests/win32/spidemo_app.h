// spidemo.exe as a user meets it: copied with a device library into a fresh
// folder, started, and worked from this process through its window, its
// message boxes and lyntosim.exe.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/win32/call_journal.h"
#include "tests/win32/child_process.h"
#include "tests/win32/lyntosim_status.h"
#include "tests/win32/message_box_probe.h"
#include "tests/win32/scratch_folder.h"
#include "tests/win32/wait_until.h"

namespace spidemo::e2e {

enum class LibraryChoice {
  kSimulated,     // our stand-in LYNTOX.DLL beside the program
  kJournaled,     // the journaling LYNTOX.DLL in front of the stand-in
  kLacking,       // a LYNTOX.DLL without the export named in LaunchOptions::lacking
  kNone,          // no LYNTOX.DLL beside the program
  kInWorkingDir,  // none beside the program; a working one in the current directory
  kOnPath,        // none beside the program; a working one in a folder on PATH
};

struct LaunchOptions {
  std::wstring target = L"flash";  // LYNTOX_SIM_TARGET
  bool plugged = true;             // LYNTOX_SIM_PLUGGED
  LibraryChoice library = LibraryChoice::kSimulated;
  std::wstring lacking;                         // kLacking: e.g. L"LYNTO_SetStream"
  std::vector<EnvironmentSetting> environment;  // further variables, e.g. LYNTOX_SIM_TRACE

  LaunchOptions& Target(std::wstring name) {
    target = std::move(name);
    return *this;
  }
  LaunchOptions& Plugged(bool yes) {
    plugged = yes;
    return *this;
  }
  LaunchOptions& Library(LibraryChoice choice) {
    library = choice;
    return *this;
  }
  LaunchOptions& Set(std::wstring name, std::wstring value) {
    environment.push_back({std::move(name), std::move(value)});
    return *this;
  }
  LaunchOptions& Lacking(std::wstring exportName) {
    library = LibraryChoice::kLacking;
    lacking = std::move(exportName);
    return *this;
  }
};

enum class BitOrder { kMsbFirst, kLsbFirst };

class SpidemoApp {
 public:
  // Prepares the folder, starts the program and waits until its window is
  // shown or a message box is up (start-up messages come before the window).
  // nullptr on failure, with the reason in *error.
  static std::unique_ptr<SpidemoApp> Launch(const LaunchOptions& options, std::string* error);
  // A program still running is closed, answering boxes, or else ended.
  ~SpidemoApp();
  SpidemoApp(const SpidemoApp&) = delete;
  SpidemoApp& operator=(const SpidemoApp&) = delete;

  DWORD ProcessId() const { return process_.Id(); }
  const ChildProcess& Process() const { return process_; }
  const std::wstring& Folder() const { return folder_.Path(); }
  HWND Window() const { return window_; }
  HWND Control(int id) const { return GetDlgItem(window_, id); }
  bool WindowShown() const { return IsWindowVisible(window_) != 0; }

  // Texts read through the program; "<no answer>" if it does not answer.
  std::wstring Caption() const;
  std::wstring LengthText() const;
  std::wstring DataText() const;
  bool ReadWriteEnabled() const;
  std::optional<BitOrder> SelectedBitOrder() const;

  bool TypeLength(std::wstring_view text) const;
  bool TypeData(std::wstring_view text) const;
  // Clicks the option and waits until it shows as selected.
  bool ChooseBitOrder(BitOrder order) const;
  // Posts a click on "Read\Write" (never sent: the click may open a box).
  bool PressReadWrite() const;
  // Waits until every message posted to the window's thread before this call
  // has been handled, or a modal loop has taken over the thread.
  bool Flush(DWORD timeoutMs = kLivenessTimeoutMs) const;

  std::optional<MessageBoxView> MessageBox() const { return FindMessageBox(ProcessId()); }
  std::optional<MessageBoxView> WaitForMessageBox(DWORD timeoutMs = kLivenessTimeoutMs) const {
    return e2e::WaitForMessageBox(ProcessId(), timeoutMs);
  }
  // Waits until caption and button show the state; false on time-out.
  bool WaitForState(bool open) const;

  // lyntosim.exe with the given command, aimed at this program's library.
  ToolRun Sim(const std::wstring& command) const;
  std::optional<SimStatus> Status() const;

  // The journaling library's record so far (LibraryChoice::kJournaled).
  std::vector<JournalEntry> Journal() const;

  // Posts WM_CLOSE and waits for the process to end: its exit code, or
  // nullopt if it is still running after timeoutMs.
  std::optional<DWORD> Close(DWORD timeoutMs = kLivenessTimeoutMs) const;

 private:
  SpidemoApp(ScratchFolder folder, std::wstring channel)
      : folder_(std::move(folder)), channel_(std::move(channel)) {}

  ScratchFolder folder_;  // outlives the process, which is ended first
  std::wstring channel_;  // LYNTOX_SIM_CHANNEL shared with lyntosim
  ChildProcess process_;
  HWND window_ = nullptr;
};

// The two captions of the main window.
inline constexpr wchar_t kCaptionPlugged[] = L"KARMOND **设备已插上";
inline constexpr wchar_t kCaptionUnplugged[] = L"KARMOND **设备已拔出";
inline constexpr wchar_t kMessageTitle[] = L"KARMOND DEMO";

}  // namespace spidemo::e2e
