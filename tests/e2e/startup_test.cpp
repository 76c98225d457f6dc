// Start-up as the user sees it, with the adapter plugged in and without.
#include "panel/control_ids.h"
#include "tests/e2e/app_session.h"

namespace spidemo::e2e {
namespace {

struct StartupCase {
  const char* name;
  bool plugged;
  const wchar_t* caption;
  bool buttonEnabled;
  const char* openResult;  // as the journal writes it
};

class StartupTest : public AppTestWithParam<StartupCase> {};

TEST_P(StartupTest, ShowsTheStateWithoutAMessage) {
  const StartupCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(
      Start(LaunchOptions().Plugged(c.plugged).Library(LibraryChoice::kJournaled)));
  EXPECT_TRUE(App().WindowShown());
  EXPECT_EQ(App().Caption(), c.caption);
  EXPECT_EQ(App().ReadWriteEnabled(), c.buttonEnabled);
  EXPECT_EQ(App().SelectedBitOrder(), BitOrder::kMsbFirst);
  EXPECT_EQ(App().LengthText(), L"");
  EXPECT_EQ(App().DataText(), L"");
  ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());

  // Open, then the registration with an empty identifier, on the window's thread.
  const auto calls = Only(App().Journal(), {"open", "close", "notify", "setstream", "stream"});
  ASSERT_EQ(calls.size(), 2u) << Summary(calls);
  EXPECT_EQ(calls[0].call, "open");
  EXPECT_EQ(calls[0].arguments, std::vector<std::string>{"0"});
  EXPECT_EQ(calls[0].result, c.openResult);
  EXPECT_EQ(calls[1].call, "notify");
  EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"0", "empty-id", "set"}));
  EXPECT_EQ(calls[1].result, "1");
  EXPECT_EQ(calls[0].thread, calls[1].thread);
}

INSTANTIATE_TEST_SUITE_P(
    Adapter, StartupTest,
    ::testing::Values(StartupCase{"Plugged", true, kCaptionPlugged, true, "ok"},
                      StartupCase{"Unplugged", false, kCaptionUnplugged, false, "fail"}),
    [](const auto& info) { return info.param.name; });

// A click that reaches the disabled button anyway (BM_CLICK from another
// program) does nothing: no message, no library call.
TEST_F(AppTest, DisabledReadWriteIgnoresClicks) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Plugged(false).Library(LibraryChoice::kJournaled)));
  ASSERT_TRUE(App().TypeLength(L"4"));
  ASSERT_TRUE(App().TypeData(L"0102A5FF"));
  ASSERT_TRUE(App().PressReadWrite());
  ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());
  EXPECT_EQ(App().LengthText(), L"4");
  EXPECT_EQ(App().DataText(), L"0102A5FF");
  EXPECT_TRUE(Only(App().Journal(), {"setstream", "stream"}).empty());
}

}  // namespace
}  // namespace spidemo::e2e
