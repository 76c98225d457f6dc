// Ctrl+C and Ctrl+Break while spixfer.exe holds the adapter: it closes the
// adapter, ends promptly, and says so in its exit status. The journalling
// library records the close; lyntosim shows the adapter open before.
#include <gtest/gtest.h>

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
  void InterruptAndCheck(const std::wstring& arguments, DWORD expectedExit) {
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
  }
};

TEST_F(InterruptTest, DuringRepeatClosesTheAdapterAndExitsFive) {
  InterruptAndCheck(L"-q -r 100000 -n 4096 00*4096", 5);
}

TEST_F(InterruptTest, DuringWatchClosesTheAdapterAndExitsZero) { InterruptAndCheck(L"--watch", 0); }

}  // namespace
}  // namespace spidemo::e2e
