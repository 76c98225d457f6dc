// Start-up when the device library cannot be used: one message, then the
// window in the Closed state, and no library call for the rest of the run.
#include "tests/e2e/app_session.h"

namespace spidemo::e2e {
namespace {

constexpr wchar_t kCannotLoad[] = L"无法加载设备库LYNTOX.DLL！";

class UnusableLibrary : public AppSession {
 protected:
  // The start-up message, then the window, Closed, with no further message.
  void ExpectOneMessageThenClosed(const std::wstring& message) {
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(message, BoxStyle::kExclamationOk));
    ASSERT_TRUE(WaitUntil([&] { return App().WindowShown(); })) << "the window did not open";
    ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());
    ASSERT_NO_FATAL_FAILURE(ExpectState(false));
    // Closing the window calls nothing either.
    EXPECT_EQ(App().Close(), std::optional<DWORD>(0));
  }
};

class LibraryMissingTest : public ::testing::Test, protected UnusableLibrary {};

TEST_F(LibraryMissingTest, SaysItCannotLoadTheLibrary) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Library(LibraryChoice::kNone)));
  ASSERT_NO_FATAL_FAILURE(ExpectOneMessageThenClosed(kCannotLoad));
}

// A working LYNTOX.DLL that is not beside the program must never load: the
// program says it cannot load the library, and the planted copy (the
// journaling one, which writes a log as soon as it is mapped) leaves no log.
struct PlantedCase {
  const char* name;
  LibraryChoice where;
};

class PlantedLibraryTest : public ::testing::TestWithParam<PlantedCase>,
                           protected UnusableLibrary {};

TEST_P(PlantedLibraryTest, IsNeverLoaded) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Library(GetParam().where)));
  ASSERT_NO_FATAL_FAILURE(ExpectOneMessageThenClosed(kCannotLoad));
  EXPECT_FALSE(ReadWholeFile(App().Folder() + L"\\planted\\lyntox_calls.log").has_value())
      << "the planted LYNTOX.DLL was loaded";
}

INSTANTIATE_TEST_SUITE_P(Where, PlantedLibraryTest,
                         ::testing::Values(PlantedCase{"WorkingDirectory",
                                                       LibraryChoice::kInWorkingDir},
                                           PlantedCase{"Path", LibraryChoice::kOnPath}),
                         [](const auto& info) { return info.param.name; });

// The library lacks one function: the message names it, and no function of
// the library is called (its journal shows it mapped and let go only).
class LackingExportTest : public ::testing::TestWithParam<const wchar_t*>,
                          protected UnusableLibrary {};

TEST_P(LackingExportTest, NamesTheMissingFunction) {
  const std::wstring name = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Lacking(name)));
  ASSERT_NO_FATAL_FAILURE(ExpectOneMessageThenClosed(L"设备库LYNTOX.DLL缺少函数" + name + L"！"));
  std::vector<std::string> mapped;
  for (const JournalEntry& e : App().Journal()) mapped.push_back(e.call);
  EXPECT_EQ(mapped, (std::vector<std::string>{"load", "unload"}));
}

INSTANTIATE_TEST_SUITE_P(Export, LackingExportTest,
                         ::testing::Values(L"LYNTO_OpenDevice", L"LYNTO_CloseDevice",
                                           L"LYNTO_SetDeviceNotify", L"LYNTO_SetStream",
                                           L"LYNTO_StreamSPI4"),
                         [](const auto& info) {
                           const std::wstring name = info.param;
                           return std::string(name.begin() + 6, name.end());
                         });

}  // namespace
}  // namespace spidemo::e2e
