// Where LYNTOX.DLL is looked for when the loader refuses the search flags (an
// older Windows): by full path, in the program's folder, then the system
// folder, and nowhere else. Wine accepts the flags, so the refusal is staged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/library_loader_win32.h"
#include "tests/win32/scratch_folder.h"

namespace spidemo {
namespace {

struct Attempt {
  std::wstring fileName;
  DWORD flags;
};

// What the staged loader saw and how it answers the first attempt.
std::vector<Attempt> attempts;
DWORD firstAttemptError = ERROR_INVALID_PARAMETER;
bool programFolderHasLibrary = true;

HMODULE WINAPI StagedLoadLibraryEx(LPCWSTR fileName, HANDLE reserved, DWORD flags) {
  attempts.push_back({fileName, flags});
  if (attempts.size() == 1) {
    SetLastError(firstAttemptError);
    return nullptr;
  }
  if (!programFolderHasLibrary && attempts.size() == 2) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return LoadLibraryExW(fileName, reserved, flags);
}

std::wstring Lower(std::wstring text) {
  CharLowerW(text.data());
  return text;
}

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path, n) + L"\\";
}

class LibraryLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    attempts.clear();
    firstAttemptError = ERROR_INVALID_PARAMETER;
    programFolderHasLibrary = true;
  }
};

TEST_F(LibraryLoaderTest, FlagsRefusedLoadsFromTheProgramFolderByFullPath) {
  const LyntoxLibrary library(&StagedLoadLibraryEx);
  EXPECT_TRUE(library.Binding().Loaded());
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[0].fileName, L"LYNTOX.DLL");
  EXPECT_EQ(attempts[0].flags,
            DWORD{LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32});
  EXPECT_EQ(Lower(attempts[1].fileName), Lower(e2e::ProgramFolder() + L"\\LYNTOX.DLL"));
  EXPECT_EQ(attempts[1].flags, DWORD{LOAD_WITH_ALTERED_SEARCH_PATH});
}

TEST_F(LibraryLoaderTest, FlagsRefusedAndNotInTheProgramFolderTriesOnlyTheSystemFolder) {
  programFolderHasLibrary = false;
  const LyntoxLibrary library(&StagedLoadLibraryEx);
  EXPECT_EQ(library.Binding().status, LibraryStatus::kNotFound);
  ASSERT_EQ(attempts.size(), 3u);
  EXPECT_EQ(Lower(attempts[2].fileName), Lower(SystemFolder() + L"LYNTOX.DLL"));
}

// Any other failure of the first attempt means the library is not there:
// nothing else is tried.
TEST_F(LibraryLoaderTest, OtherFailuresAreNotRetried) {
  for (DWORD error : {DWORD{ERROR_MOD_NOT_FOUND}, DWORD{ERROR_BAD_EXE_FORMAT}}) {
    attempts.clear();
    firstAttemptError = error;
    const LyntoxLibrary library(&StagedLoadLibraryEx);
    EXPECT_EQ(library.Binding().status, LibraryStatus::kNotFound) << error;
    EXPECT_EQ(attempts.size(), 1u) << error;
  }
}

}  // namespace
}  // namespace spidemo
