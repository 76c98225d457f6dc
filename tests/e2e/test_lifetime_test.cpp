// A test process that dies takes the programs it started with it, so ctest
// never waits on a leftover program holding its output open.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/win32/child_process.h"
#include "tests/win32/scratch_folder.h"

namespace spidemo::e2e {
namespace {

TEST(TestLifetimeTest, ProgramsOfADeadTestEndWithIt) {
  const ToolRun run =
      RunTool(ProgramFolder() + L"\\e2e_orphan_probe.exe", L"", ProgramFolder(), {}, 60000);
  ASSERT_TRUE(run.finished) << run.output;
  ASSERT_EQ(run.exitCode, 3u) << run.output;
  unsigned long pid = 0;
  ASSERT_EQ(std::sscanf(run.output.c_str(), "started %lu", &pid), 1) << run.output;

  const HANDLE program = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (program == nullptr) return;  // already gone
  const DWORD waited = WaitForSingleObject(program, 10000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(program, 1);
  CloseHandle(program);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "spidemo.exe outlived the test that started it";
}

}  // namespace
}  // namespace spidemo::e2e
