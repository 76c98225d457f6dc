// Pulling the adapter out and plugging it back in while the window is open.
#include "tests/e2e/app_session.h"

namespace spidemo::e2e {
namespace {

TEST_F(AppTest, UnplugThenPlugFollowsTheAdapter) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Target(L"loopback")));
  ASSERT_NO_FATAL_FAILURE(Sim(L"unplug"));
  ASSERT_NO_FATAL_FAILURE(ExpectState(false));
  EXPECT_FALSE(Status().open);
  ASSERT_NO_FATAL_FAILURE(Sim(L"plug"));
  ASSERT_NO_FATAL_FAILURE(ExpectState(true));
  EXPECT_TRUE(Status().open);
  ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());
  // The reopened adapter works.
  ASSERT_NO_FATAL_FAILURE(Transfer(L"2", L"A55A", L"2", L"A5 5A "));
}

TEST_F(AppTest, PluggingInAfterAStartWithoutAdapterOpensIt) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Plugged(false)));
  ASSERT_NO_FATAL_FAILURE(Sim(L"plug"));
  ASSERT_NO_FATAL_FAILURE(ExpectState(true));
  ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());
}

// The reopen on arrival fails: an OK/Cancel box without icon, whichever
// button is pressed the state is Closed, and the next arrival opens again.
class FailedReopenTest : public AppTestWithParam<int> {};

TEST_P(FailedReopenTest, ShowsTheOpenMessageAndStaysClosed) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions()));
  ASSERT_NO_FATAL_FAILURE(Sim(L"fail open"));
  ASSERT_NO_FATAL_FAILURE(Sim(L"unplug"));
  ASSERT_NO_FATAL_FAILURE(ExpectState(false));
  ASSERT_NO_FATAL_FAILURE(Sim(L"plug"));
  ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(L"打开设备失败!", BoxStyle::kOkCancel, GetParam()));
  ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());
  EXPECT_EQ(App().Caption(), kCaptionUnplugged);
  EXPECT_FALSE(App().ReadWriteEnabled());

  ASSERT_NO_FATAL_FAILURE(Sim(L"unplug"));
  ASSERT_NO_FATAL_FAILURE(Sim(L"plug"));
  ASSERT_NO_FATAL_FAILURE(ExpectState(true));
}

INSTANTIATE_TEST_SUITE_P(Answer, FailedReopenTest, ::testing::Values(IDOK, IDCANCEL),
                         [](const auto& info) { return info.param == IDOK ? "Ok" : "Cancel"; });

// Closing the window: the notification is cancelled, the adapter closed if
// it was open, nothing reaches the library after that, and the process ends
// with exit code 0.
struct CloseCase {
  const char* name;
  bool plugged;
};

class CloseWindowTest : public AppTestWithParam<CloseCase> {};

TEST_P(CloseWindowTest, ShutsDownCleanly) {
  ASSERT_NO_FATAL_FAILURE(
      Start(LaunchOptions().Plugged(GetParam().plugged).Library(LibraryChoice::kJournaled)));
  EXPECT_EQ(App().Close(), std::optional<DWORD>(0));
  const auto journal = App().Journal();
  const auto calls = Only(journal, {"open", "close", "notify", "setstream", "stream", "event"});
  std::vector<std::string> shutdown;
  for (std::size_t i = 2; i < calls.size(); ++i) shutdown.push_back(calls[i].call);
  if (GetParam().plugged) {
    EXPECT_EQ(shutdown, (std::vector<std::string>{"notify", "close"})) << Summary(journal);
  } else {
    EXPECT_EQ(shutdown, std::vector<std::string>{"notify"}) << Summary(journal);
  }
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{"0", "empty-id", "cancel"}));
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back().call, "unload") << "the library was not let go";
}

INSTANTIATE_TEST_SUITE_P(State, CloseWindowTest,
                         ::testing::Values(CloseCase{"Open", true}, CloseCase{"Closed", false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace spidemo::e2e
