// Starting another program with a chosen environment and working directory,
// and waiting for it, as the tests and measurements need it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spidemo::e2e {

struct EnvironmentSetting {
  std::wstring name;
  std::wstring value;
};

// This process's environment with the given variables set (replacing any of
// the same name), as a block for CreateProcessW.
std::wstring EnvironmentBlock(const std::vector<EnvironmentSetting>& settings);

// The standard streams a child gets; null ones it does not get.
struct StandardHandles {
  HANDLE in = nullptr;
  HANDLE out = nullptr;
  HANDLE err = nullptr;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Ends the process if it is still running, so no test leaves one behind.
  ~ChildProcess();

  // Starts exe with the given arguments (already quoted as needed). stdOut,
  // when given, becomes the child's standard output and error, and stdIn its
  // standard input; both must be inheritable.
  static std::optional<ChildProcess> Start(const std::wstring& exe, const std::wstring& arguments,
                                           const std::wstring& workingDirectory,
                                           const std::vector<EnvironmentSetting>& environment,
                                           HANDLE stdOut = nullptr);
  // The same with each standard stream of its own and the creation flags
  // given (CREATE_NO_WINDOW above; CREATE_NEW_PROCESS_GROUP for a child
  // that is to get Ctrl+Break).
  static std::optional<ChildProcess> Start(const std::wstring& exe, const std::wstring& arguments,
                                           const std::wstring& workingDirectory,
                                           const std::vector<EnvironmentSetting>& environment,
                                           const StandardHandles& handles, DWORD creationFlags);

  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_; }
  bool Running() const;
  // The exit code once the process has ended, nullopt if it is still running
  // after timeoutMs.
  std::optional<DWORD> WaitForExit(DWORD timeoutMs) const;
  void Terminate();

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// A child whose standard input and output (with error) are pipes whose other
// ends are held here: for programs a test talks to while they run.
class PipedChild {
 public:
  static std::optional<PipedChild> Start(const std::wstring& exe, const std::wstring& arguments,
                                         const std::wstring& workingDirectory,
                                         const std::vector<EnvironmentSetting>& environment);
  PipedChild(PipedChild&& other) noexcept;
  PipedChild(const PipedChild&) = delete;
  PipedChild& operator=(const PipedChild&) = delete;
  PipedChild& operator=(PipedChild&&) = delete;
  ~PipedChild();

  ChildProcess& Process() { return process_; }
  const ChildProcess& Process() const { return process_; }
  // Writes to the child's standard input; false once it is closed.
  bool Write(std::string_view bytes);
  // Ends the child's standard input.
  void CloseInput();
  // Everything the child prints until it closes its output (usually: ends).
  std::string ReadToEnd();

 private:
  PipedChild() = default;
  ChildProcess process_;
  HANDLE input_ = nullptr;   // our end of its standard input
  HANDLE output_ = nullptr;  // our end of its standard output
};

struct ToolRun {
  bool finished = false;  // started and ended within the time allowed
  DWORD exitCode = 0;
  std::string output;  // standard output and error together
};

// Runs a console program to its end and collects what it printed.
ToolRun RunTool(const std::wstring& exe, const std::wstring& arguments,
                const std::wstring& workingDirectory,
                const std::vector<EnvironmentSetting>& environment, DWORD timeoutMs);

}  // namespace spidemo::e2e
