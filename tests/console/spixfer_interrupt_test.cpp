// Ctrl+C and Ctrl+Break while spixfer.exe holds the adapter: it closes the
// adapter, ends promptly, and says so in its exit status. The journalling
// library records the close; lyntosim shows the adapter open before.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "tests/console/xfer_folder.h"
#include "tests/win32/wait_until.h"

namespace spidemo::e2e {
namespace {

// spixfer gets a console of its own, in a process group of its own; the
// test attaches to that console to raise Ctrl+C for the group. Wine's console
// server raises Ctrl+C only: Ctrl+Break is refused there, and closing a
// console window ends its processes without a close event, so those two
// ways out, which take the same handler, are not tried here.
class InterruptTest : public ::testing::Test {
 protected:
  // Raises Ctrl+C in the process's group on its console.
  static bool RaiseCtrlC(DWORD processId, std::string* why) {
    FreeConsole();
    if (!AttachConsole(processId)) {
      *why = "cannot attach to its console: " + std::to_string(GetLastError());
      return false;
    }
    const bool raised = GenerateConsoleCtrlEvent(CTRL_C_EVENT, processId);
    if (!raised) *why = "Ctrl+C was not raised: " + std::to_string(GetLastError());
    FreeConsole();
    return raised;
  }

  // Starts spixfer, waits until it holds the adapter open, raises Ctrl+C,
  // and checks that it ended promptly with its exit status and the adapter
  // closed last.
  // whileOpen runs with spixfer holding the adapter, before Ctrl+C; what
  // spixfer printed on standard output is returned.
  std::string InterruptAndCheck(const std::wstring& arguments, DWORD expectedExit,
                                const std::function<void(const XferFolder&)>& whileOpen = {}) {
    std::string out;
    RunInterrupted(arguments, expectedExit, whileOpen, &out);
    return out;
  }

  void RunInterrupted(const std::wstring& arguments, DWORD expectedExit,
                      const std::function<void(const XferFolder&)>& whileOpen, std::string* out) {
    std::string error;
    auto folder = XferFolder::Create(XferLibrary::kJournaled, &error);
    ASSERT_TRUE(folder.has_value()) << error;
    folder->Set(L"LYNTOX_SIM_TARGET", L"loopback");
    auto child = folder->Start(arguments, CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP);
    ASSERT_TRUE(child.has_value());
    const auto before = folder->Status();
    ASSERT_TRUE(before.has_value())
        << "lyntosim got no status; spixfer " << (child->Running() ? "running" : "ended") << ": "
        << folder->ReadFile(L"stderr.txt").value_or("");
    ASSERT_TRUE(before->open) << "spixfer did not open the adapter";
    if (whileOpen) whileOpen(*folder);
    std::string why;
    ASSERT_TRUE(RaiseCtrlC(child->Id(), &why)) << why;
    const ULONGLONG raised = GetTickCount64();
    const auto code = child->WaitForExit(10000);
    ASSERT_TRUE(code.has_value()) << "still running 10 s after Ctrl+C";
    EXPECT_LT(GetTickCount64() - raised, 3000u) << "not prompt";
    EXPECT_EQ(*code, expectedExit) << folder->ReadFile(L"stderr.txt").value_or("");
    const auto calls = Only(folder->Journal(), {"open", "close", "stream", "notify"});
    ASSERT_GE(calls.size(), 2u) << Summary(calls);
    EXPECT_EQ(calls.front().call, "open");
    EXPECT_EQ(calls.back().call, "close") << Summary(calls);
    *out = folder->ReadFile(L"stdout.txt").value_or("");
  }
};

TEST_F(InterruptTest, DuringRepeatClosesTheAdapterAndExitsFive) {
  InterruptAndCheck(L"-q -r 100000 -n 4096 00*4096", 5);
}

TEST_F(InterruptTest, DuringWatchClosesTheAdapterAndExitsZero) { InterruptAndCheck(L"--watch", 0); }

// Each event on a line of its own with the local time to the millisecond.
TEST_F(InterruptTest, WatchPrintsEachEventWithItsTime) {
  const std::string out = InterruptAndCheck(L"--watch", 0, [](const XferFolder& folder) {
    EXPECT_EQ(folder.Sim(L"unplug").exitCode, 0u);
    EXPECT_EQ(folder.Sim(L"plug").exitCode, 0u);
    // The routine runs on the library's thread: wait for it to have printed.
    WaitUntil([&] {
      const auto status = folder.Status();
      return status && status->eventsDelivered == 2;
    });
  });
  const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (pulled out|plugged in)\r\n)");
  std::vector<std::string> events;
  std::size_t matched = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
    events.push_back((*it)[1]);
    matched += static_cast<std::size_t>(it->length());
  }
  EXPECT_EQ(events, (std::vector<std::string>{"pulled out", "plugged in"})) << out;
  EXPECT_EQ(matched, out.size()) << "nothing else on standard output: " << out;
}

}  // namespace
}  // namespace spidemo::e2e
