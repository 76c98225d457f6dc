// LYNTOX.DLL as a program sees it: loaded by path, called through the five
// exported names, controlled through its channel and through lyntosim.exe.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <psapi.h>
#include <tlhelp32.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "device/module_folder_win32.h"
#include "sim/channel/control_channel.h"
#include "sim/channel/control_client.h"
#include "sim/channel/control_exchange.h"
#include "sim/tool/lyntosim_cli.h"
#include "tests/sim/library/dll_harness.h"

namespace {

using lyntosim::Command;
using lyntosim::FaultCall;
using simtest::Api;
using simtest::Control;
using simtest::NotifyLog;
using Bytes = std::vector<std::uint8_t>;

const Bytes kJedecIdAnswer = {0xFF, 0xEF, 0x40, 0x14};
char kNoDeviceId[] = "";

bool Opened() { return !lyntox::OpenFailed(Api().LYNTO_OpenDevice(0)); }

// One StreamSPI4 call; ok receives its truth value.
Bytes Stream(Bytes io, lyntox::ULONG chipSelect = lyntox::kChipSelect, bool* ok = nullptr) {
  const lyntox::BOOL r =
      Api().LYNTO_StreamSPI4(0, chipSelect, static_cast<lyntox::ULONG>(io.size()), io.data());
  if (ok) *ok = lyntox::Succeeded(r);
  return io;
}

// Polls the flash's status register until WIP reads 0, as a caller of a
// real part does; false when it stays busy for 10 s.
bool WaitUntilReady() {
  const ULONGLONG deadline = GetTickCount64() + 10'000;
  while (Stream({0x05, 0})[1] & 0x01) {
    if (GetTickCount64() > deadline) return false;
    Sleep(1);
  }
  return true;
}

bool Register() {
  return lyntox::Succeeded(Api().LYNTO_SetDeviceNotify(0, kNoDeviceId, &NotifyLog::Routine));
}
void Cancel() { Api().LYNTO_SetDeviceNotify(0, kNoDeviceId, nullptr); }

class Dll : public testing::Test {
 protected:
  void SetUp() override { simtest::Reset(); }
  void TearDown() override { simtest::Reset(); }
};

TEST_F(Dll, ExportsTheFiveNamesUndecorated) {
  Api();  // fails the test if a name cannot be found
  for (const char* decorated :
       {"LYNTO_OpenDevice@4", "_LYNTO_OpenDevice@4", "LYNTO_StreamSPI4@16"}) {
    EXPECT_EQ(GetProcAddress(simtest::Module(), decorated), nullptr) << decorated;
  }
}

TEST_F(Dll, OpenCloseAndOnlyAdapterZero) {
  const lyntox::Api& api = Api();
  EXPECT_TRUE(lyntox::OpenFailed(api.LYNTO_OpenDevice(1)));
  EXPECT_FALSE(lyntox::Succeeded(api.LYNTO_SetStream(1, lyntox::kStreamMsbFirst)));
  ASSERT_TRUE(Opened());
  EXPECT_TRUE(lyntox::Succeeded(api.LYNTO_SetStream(0, lyntox::kStreamMsbFirst)));
  EXPECT_EQ(Stream({0x9F, 0, 0, 0}), kJedecIdAnswer);
  api.LYNTO_CloseDevice(0);
  EXPECT_FALSE(lyntox::Succeeded(api.LYNTO_SetStream(0, lyntox::kStreamMsbFirst)));
}

TEST_F(Dll, StreamRules) {
  const lyntox::Api& api = Api();
  ASSERT_TRUE(Opened());
  bool ok = false;
  ASSERT_TRUE(lyntox::Succeeded(api.LYNTO_SetStream(0, lyntox::kStreamLsbFirst)));
  EXPECT_EQ(Stream({0xF9, 0, 0, 0}), (Bytes{0xFF, 0xF7, 0x02, 0x28})) << "bits reversed";
  ASSERT_TRUE(lyntox::Succeeded(api.LYNTO_SetStream(0, lyntox::kStreamMsbFirst)));
  EXPECT_EQ(Stream({0x9F, 0, 0, 0}, 0x00, &ok), Bytes(4, 0xFF)) << "no chip selected";
  EXPECT_TRUE(ok);
  EXPECT_TRUE(lyntox::Succeeded(api.LYNTO_StreamSPI4(0, lyntox::kChipSelect, 0, nullptr)));
  EXPECT_FALSE(lyntox::Succeeded(api.LYNTO_StreamSPI4(0, lyntox::kChipSelect, 4, nullptr)));

  // Page program, then read back once the part is ready, as a caller polling
  // WIP does: contents live as long as the library.
  Stream({0x06});
  Stream({0x02, 0x00, 0x12, 0x34, 0xC3, 0x3C});
  ASSERT_TRUE(WaitUntilReady());
  EXPECT_EQ(Stream({0x03, 0x00, 0x12, 0x34, 0, 0}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xC3, 0x3C}));
  Stream({0x06});
  Stream({0x20, 0x00, 0x12, 0x34});
  EXPECT_EQ(Stream({0x05, 0})[1] & 0x01, 0x01) << "the erase keeps the part busy";
  ASSERT_TRUE(WaitUntilReady());  // the tests after this one find it ready
}

TEST_F(Dll, UnplugClosesAndPlugAllowsReopen) {
  const lyntox::Api& api = Api();
  ASSERT_TRUE(Opened());
  const auto reply = Control(Command::kUnplug);
  EXPECT_EQ(reply.changes, 1u);
  EXPECT_FALSE(reply.status.adapter.open);
  EXPECT_FALSE(Opened());
  EXPECT_FALSE(lyntox::Succeeded(api.LYNTO_SetStream(0, lyntox::kStreamMsbFirst)));
  bool ok = true;
  Stream({0x9F}, lyntox::kChipSelect, &ok);
  EXPECT_FALSE(ok);
  Control(Command::kPlug);
  EXPECT_FALSE(lyntox::Succeeded(api.LYNTO_SetStream(0, lyntox::kStreamMsbFirst)))
      << "still closed after the arrival";
  EXPECT_TRUE(Opened());
}

TEST_F(Dll, NotificationsComeFromAnotherThreadInOrder) {
  ASSERT_TRUE(Register());
  Control(Command::kUnplug);
  Control(Command::kPlug);
  EXPECT_EQ(NotifyLog::Instance().WaitFor(2), (std::vector<lyntox::ULONG>{0, 3}));
  for (DWORD id : NotifyLog::Instance().Threads()) EXPECT_NE(id, GetCurrentThreadId());
}

TEST_F(Dll, BurstOf10000IsDeliveredInOrder) {
  ASSERT_TRUE(Register());
  const auto reply = Control(Command::kBurst, 10000);
  EXPECT_EQ(reply.changes, 10000u);
  EXPECT_TRUE(reply.status.adapter.plugged) << "an even burst ends where it started";
  const std::vector<lyntox::ULONG> seen = NotifyLog::Instance().WaitFor(10000);
  ASSERT_EQ(seen.size(), 10000u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    ASSERT_EQ(seen[i], i % 2 == 0 ? 0u : 3u) << "event " << i;
  }
}

TEST_F(Dll, CancelWaitsForTheRoutineThenNoMoreCalls) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  NotifyLog::Instance().SetHook([&](lyntox::ULONG) {
    SetEvent(entered);
    WaitForSingleObject(release, 30000);
  });
  ASSERT_TRUE(Register());
  Control(Command::kBurst, 10);
  ASSERT_EQ(WaitForSingleObject(entered, 30000), WAIT_OBJECT_0);

  std::atomic<bool> cancelled{false};
  std::thread canceller([&] {
    Cancel();
    cancelled = true;
  });
  Sleep(200);
  EXPECT_FALSE(cancelled) << "cancel returned while the routine was still running";
  SetEvent(release);
  canceller.join();
  const std::size_t calls = NotifyLog::Instance().Count();
  EXPECT_EQ(calls, 1u) << "events pending at the cancel were still delivered";

  const auto reply = Control(Command::kBurst, 10);
  EXPECT_FALSE(reply.status.notify.registered);
  EXPECT_EQ(reply.status.notify.pending, 0u);
  Sleep(100);
  EXPECT_EQ(NotifyLog::Instance().Count(), calls);
  CloseHandle(release);
  CloseHandle(entered);
}

// The program's own pattern: reopen on arrival, close on removal, from inside
// the routine, while events keep coming.
TEST_F(Dll, RoutineMayCallTheLibrary) {
  NotifyLog::Instance().SetHook([](lyntox::ULONG status) {
    if (status == 3) {
      Api().LYNTO_OpenDevice(0);
    } else {
      Api().LYNTO_CloseDevice(0);
    }
  });
  ASSERT_TRUE(Register());
  Control(Command::kBurst, 501);  // ends unplugged
  Control(Command::kPlug);
  ASSERT_EQ(NotifyLog::Instance().WaitFor(502).size(), 502u);
  EXPECT_TRUE(Control(Command::kStatus).status.adapter.open);
}

TEST_F(Dll, InjectedFaultsFailTheNextCalls) {
  const lyntox::Api& api = Api();
  Control(Command::kFail, 1, FaultCall::kOpen);
  EXPECT_FALSE(Opened());
  EXPECT_TRUE(Opened());

  Control(Command::kFail, 1, FaultCall::kNotify);
  EXPECT_FALSE(Register());
  EXPECT_TRUE(Register());

  Control(Command::kFail, 2, FaultCall::kSetStream);
  EXPECT_FALSE(lyntox::Succeeded(api.LYNTO_SetStream(0, lyntox::kStreamMsbFirst)));
  EXPECT_FALSE(lyntox::Succeeded(api.LYNTO_SetStream(0, lyntox::kStreamMsbFirst)));
  EXPECT_TRUE(lyntox::Succeeded(api.LYNTO_SetStream(0, lyntox::kStreamMsbFirst)));

  Control(Command::kFail, 1, FaultCall::kStream);
  bool ok = true;
  EXPECT_EQ(Stream({0x9F, 0, 0, 0}, lyntox::kChipSelect, &ok), (Bytes{0x9F, 0, 0, 0}));
  EXPECT_FALSE(ok);
  EXPECT_EQ(Stream({0x9F, 0, 0, 0}), kJedecIdAnswer);
}

TEST_F(Dll, LyntosimActsOnTheLibraryInThisProcess) {
  ASSERT_TRUE(Register());
  ASSERT_TRUE(Opened());

  simtest::ToolRun run = simtest::RunLyntosim(L"status");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("process: " + std::to_string(GetCurrentProcessId())), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("plugged: yes\nopen: yes\ntarget: flash\n"), std::string::npos)
      << run.output;

  run = simtest::RunLyntosim(L"unplug");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("Adapter pulled out."), std::string::npos) << run.output;
  EXPECT_FALSE(Opened());

  // The arrival's reopen fails once.
  EXPECT_EQ(simtest::RunLyntosim(L"fail open").exitCode, 0u);
  run = simtest::RunLyntosim(L"plug");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_FALSE(Opened());
  EXPECT_TRUE(Opened());

  run = simtest::RunLyntosim(L"burst 4");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("Made 4 arrivals and removals."), std::string::npos) << run.output;
  EXPECT_EQ(NotifyLog::Instance().WaitFor(6), (std::vector<lyntox::ULONG>{0, 3, 0, 3, 0, 3}));
}

TEST_F(Dll, LyntosimCommandLineAndMissingLibrary) {
  simtest::ToolRun run = simtest::RunLyntosim(L"--help");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_NE(run.output.find("Usage:"), std::string::npos) << run.output;

  run = simtest::RunLyntosim(L"fail sometimes");
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.output.find("Unknown function 'sometimes'"), std::string::npos) << run.output;

  // A channel nobody holds: the child inherits the changed variable, while
  // the library in this process keeps the channel it started with.
  wchar_t ours[128] = {};
  GetEnvironmentVariableW(L"LYNTOX_SIM_CHANNEL", ours, 128);
  SetEnvironmentVariableW(L"LYNTOX_SIM_CHANNEL", L"nobody.home");
  run = simtest::RunLyntosim(L"status");
  SetEnvironmentVariableW(L"LYNTOX_SIM_CHANNEL", ours);
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_NE(run.output.find("No program in this session has LYNTOX.DLL loaded"), std::string::npos)
      << run.output;
}

// Unloading without cancelling must not pull code from under the library's
// threads: the module stays mapped and events keep flowing to the routine.
TEST_F(Dll, FreeLibraryWithoutCancelIsSafe) {
  ASSERT_TRUE(Register());
  const HMODULE extra = LoadLibraryW((spidemo::ModuleFolder() + L"\\LYNTOX.DLL").c_str());
  ASSERT_EQ(extra, simtest::Module());
  FreeLibrary(extra);
  FreeLibrary(extra);  // drops the harness's reference too
  Control(Command::kBurst, 100);
  EXPECT_EQ(NotifyLog::Instance().WaitFor(100).size(), 100u);
  EXPECT_TRUE(Opened());
}

const lyntosim::ControlReply* ReplyOf(const std::vector<lyntosim::ControlReply>& replies,
                                      DWORD processId) {
  for (const lyntosim::ControlReply& reply : replies) {
    if (reply.status.processId == processId) return &reply;
  }
  return nullptr;
}

// One simulated adapter per channel: every program holding the library there
// sees each plug and unplug, a program that joins later starts in the
// adapter's present state, and one that has ended drops out.
TEST_F(Dll, EveryProgramOnTheChannelSeesTheOneAdapter) {
  ASSERT_TRUE(Register());
  simtest::HolderProcess other;
  ASSERT_TRUE(other.Started());
  ASSERT_EQ(simtest::WaitForHolders(2).size(), 2u);

  simtest::ToolRun run = simtest::RunLyntosim(L"unplug");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(simtest::Occurrences(run.output, "Adapter pulled out."), 1u) << run.output;
  for (DWORD id : {GetCurrentProcessId(), other.ProcessId()}) {
    EXPECT_EQ(
        simtest::Occurrences(run.output, "process: " + std::to_string(id) + "\nplugged: no\n"), 1u)
        << run.output;
  }
  EXPECT_EQ(NotifyLog::Instance().WaitFor(1), (std::vector<lyntox::ULONG>{0}));

  run = simtest::RunLyntosim(L"burst 3");  // ends plugged in
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(simtest::Occurrences(run.output, "plugged: yes\n"), 2u) << run.output;
  run = simtest::RunLyntosim(L"fail stream 2");
  EXPECT_EQ(
      simtest::Occurrences(run.output, "failures pending: open 0, notify 0, setstream 0, stream 2"),
      2u)
      << run.output;

  // Told to start plugged in, a late program takes the adapter as it is.
  Control(Command::kUnplug);
  simtest::ToolRun late;
  {
    simtest::ScopedEnvironment plugged(L"LYNTOX_SIM_PLUGGED", L"1");
    simtest::HolderProcess third;
    ASSERT_TRUE(third.Started());
    const auto replies = simtest::WaitForHolders(3);
    const lyntosim::ControlReply* reply = ReplyOf(replies, third.ProcessId());
    ASSERT_NE(reply, nullptr);
    EXPECT_FALSE(reply->status.adapter.plugged);
    late = simtest::RunLyntosim(L"plug");
    EXPECT_EQ(third.Finish(), "events 1 3\n");
  }
  EXPECT_EQ(simtest::Occurrences(late.output, "plugged: yes\n"), 3u) << late.output;

  EXPECT_EQ(other.Finish(), "events 6 0 3 0 3 0 3\n");
  const auto replies = simtest::WaitForHolders(1);
  ASSERT_EQ(replies.size(), 1u) << "an ended program is still listed";
  EXPECT_EQ(replies[0].status.processId, GetCurrentProcessId());
  EXPECT_EQ(NotifyLog::Instance().WaitFor(6), (std::vector<lyntox::ULONG>{0, 3, 0, 3, 0, 3}));
}

// Suspends or resumes every thread of a process: a program stalled mid-round,
// as a debugger or a stopped process leaves it.
void SetProcessSuspended(DWORD processId, bool suspended) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
      if (suspended) {
        SuspendThread(thread);
      } else {
        ResumeThread(thread);
      }
      CloseHandle(thread);
    }
  }
  CloseHandle(snapshot);
}

// One stalled program among several: every other program carries the request
// out, and the report says which did and which did not; one that ends while
// the round waits for it is reported as ended, at once.
TEST_F(Dll, StalledOrEndedProgramAmongSeveral) {
  ASSERT_TRUE(Register());
  simtest::HolderProcess first, stalled, last;
  ASSERT_TRUE(first.Started() && stalled.Started() && last.Started());
  ASSERT_EQ(simtest::WaitForHolders(4).size(), 4u);
  const lyntosim::ControlRequest unplug{Command::kUnplug};

  SetProcessSuspended(stalled.ProcessId(), true);
  lyntosim::ClientResult result = simtest::ControlAll(unplug, 1000);
  EXPECT_EQ(result.error, lyntosim::ClientError::kHolders);
  ASSERT_EQ(result.holders.size(), 4u);
  for (const lyntosim::HolderOutcome& outcome : result.holders) {
    const bool isStalled = outcome.processId == stalled.ProcessId();
    EXPECT_EQ(outcome.result,
              isStalled ? lyntosim::HolderResult::kNotTaken : lyntosim::HolderResult::kDone)
        << outcome.processId;
  }
  EXPECT_EQ(result.replies.size(), 3u);
  const std::vector<std::string> lines = lyntosim::FailureLines(unplug, result);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("did not take the request"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("not in process " + std::to_string(stalled.ProcessId()) + "."),
            std::string::npos)
      << lines[1];
  EXPECT_EQ(lyntosim::ExitStatusFor(result), lyntosim::kExitUnreachable);
  EXPECT_EQ(NotifyLog::Instance().WaitFor(1), (std::vector<lyntox::ULONG>{0}));

  // Stalled again and then killed mid-round: noticed without the timeout.
  std::thread killer([&] {
    Sleep(300);
    TerminateProcess(stalled.Process(), 9);
  });
  const ULONGLONG started = GetTickCount64();
  result = simtest::ControlAll(lyntosim::ControlRequest{Command::kPlug}, 20000);
  const ULONGLONG tookMs = GetTickCount64() - started;
  killer.join();
  EXPECT_LT(tookMs, 10000u) << "waited for the timeout";
  ASSERT_EQ(result.holders.size(), 4u);
  for (const lyntosim::HolderOutcome& outcome : result.holders) {
    const bool isStalled = outcome.processId == stalled.ProcessId();
    EXPECT_EQ(outcome.result,
              isStalled ? lyntosim::HolderResult::kEnded : lyntosim::HolderResult::kDone)
        << outcome.processId;
  }
  EXPECT_NE(lyntosim::FailureLines(lyntosim::ControlRequest{Command::kPlug}, result)[0].find(
                "ended before it answered"),
            std::string::npos);
  EXPECT_EQ(first.Finish(), "events 2 0 3\n");
  EXPECT_EQ(last.Finish(), "events 2 0 3\n");
}

// A program whose routine is slow (1 ms a call), flooded with the largest
// bursts lyntosim makes: once what waits would pass the bound lyntosim is
// refused with exit status 4 and one line, nothing changes anywhere, and the
// program lives on, answering.
TEST_F(Dll, FloodedSlowProgramRefusesInsteadOfGrowing) {
  ASSERT_TRUE(Register());  // this process's routine is fast
  simtest::HolderProcess slow(L"--slow-ms 1");
  ASSERT_TRUE(slow.Started());
  ASSERT_EQ(simtest::WaitForHolders(2).size(), 2u);

  std::uint32_t accepted = 0, refused = 0;
  for (int request = 0; request < 6; ++request) {
    const simtest::ToolRun run = simtest::RunLyntosim(L"burst 1000000");
    if (run.exitCode == 0) {
      ++accepted;
      // This process drains its burst quickly but not at once: let it, so
      // that only the slow program can be the one whose queue is full.
      NotifyLog::Instance().WaitFor(1000000);
    } else {
      ASSERT_EQ(run.exitCode, 4u) << run.output;
      ++refused;
      EXPECT_EQ(simtest::Occurrences(run.output, "\n"), 1u) << run.output;
      EXPECT_NE(run.output.find("events are still pending in process " +
                                std::to_string(slow.ProcessId())),
                std::string::npos)
          << run.output;
    }
    const auto replies = simtest::WaitForHolders(2);
    ASSERT_EQ(replies.size(), 2u);
    for (const lyntosim::ControlReply& reply : replies) {
      ASSERT_LE(reply.status.notify.pending, lyntosim::kMaxPendingEvents);
    }
  }
  EXPECT_EQ(accepted, 1u);
  EXPECT_EQ(refused, 5u);
  EXPECT_TRUE(slow.Running());

  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(slow.Process(), &memory, sizeof memory)) {
    std::printf(
        "[ FIGURE ] slow holder after 6 bursts of 1000000: working set %lu KiB, peak %lu "
        "KiB\n",
        static_cast<unsigned long>(memory.WorkingSetSize / 1024),
        static_cast<unsigned long>(memory.PeakWorkingSetSize / 1024));
  }

  // The refused bursts reached neither program: this one saw one burst only.
  EXPECT_EQ(NotifyLog::Instance().WaitFor(1000000).size(), 1000000u);
  Sleep(200);
  EXPECT_EQ(NotifyLog::Instance().Count(), 1000000u);
  const std::string seen = slow.Finish();  // cancels, dropping what still waits
  EXPECT_EQ(seen.rfind("events ", 0), 0u) << seen;
}

// A client that ended right after posting its request, before telling the
// library: the next lyntosim takes the turn back, and that request never runs.
TEST_F(Dll, RequestOfAVanishedClientNeverRuns) {
  ASSERT_TRUE(Register());
  Control(Command::kStatus);
  const auto names = lyntosim::ChannelNamesFromEnvironment();
  ASSERT_TRUE(names);
  HANDLE section = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE,
                                    names->Holder(GetCurrentProcessId()).section.c_str());
  ASSERT_NE(section, nullptr);
  auto* block = static_cast<lyntosim::ControlBlock*>(
      MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(lyntosim::ControlBlock)));
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(lyntosim::PostRequest(*block, {Command::kBurst, FaultCall::kOpen, 2}));

  const simtest::ToolRun run = simtest::RunLyntosim(L"status");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_NE(run.output.find("notify routine: registered, 0 events pending"), std::string::npos)
      << run.output;
  Sleep(200);
  EXPECT_EQ(NotifyLog::Instance().Count(), 0u);
  UnmapViewOfFile(block);
  CloseHandle(section);
}

// Clients giving up at once or after a millisecond or two: each request
// either was withdrawn (and never runs) or runs exactly once, and no client
// takes another's reply. Each burst of 1 is one event, so the events count
// the requests that ran.
TEST_F(Dll, ClientsThatGiveUpMidRequest) {
  ASSERT_TRUE(Register());
  const auto names = lyntosim::ChannelNamesFromEnvironment();
  ASSERT_TRUE(names);
  std::uint32_t ran = 0, withdrawn = 0;
  for (std::uint32_t i = 0; i < 300; ++i) {
    const lyntosim::ClientResult result =
        lyntosim::SendControlRequest(*names, {Command::kBurst, FaultCall::kOpen, 1}, i % 3);
    ASSERT_EQ(result.holders.size(), 1u) << static_cast<int>(result.error);
    switch (result.holders[0].result) {
      case lyntosim::HolderResult::kDone:
        ASSERT_EQ(result.replies.size(), 1u);
        EXPECT_EQ(result.replies[0].changes, 1u) << "took the reply of another request";
        ++ran;
        break;
      case lyntosim::HolderResult::kNotTaken:
      case lyntosim::HolderResult::kStillBusy:  // never posted
        ++withdrawn;
        break;
      case lyntosim::HolderResult::kNotFinished:
        ++ran;
        break;
      default:
        FAIL() << "unexpected outcome " << static_cast<int>(result.holders[0].result);
    }
  }
  const lyntosim::ControlReply reply = Control(Command::kStatus);
  EXPECT_EQ(reply.changes, 0u);
  EXPECT_EQ(NotifyLog::Instance().WaitFor(ran).size(), ran);
  Sleep(200);
  EXPECT_EQ(NotifyLog::Instance().Count(), ran) << "a withdrawn request ran";
  EXPECT_EQ(reply.status.adapter.plugged, ran % 2 == 0);
  std::printf("[ FIGURE ] 300 impatient requests: %u ran, %u withdrawn\n", ran, withdrawn);
}

// Settings read from the environment: each suite runs as its own test
// process with the variable set (see CMakeLists.txt), and skips otherwise.
bool EnvironmentIs(const wchar_t* name, const std::wstring& value) {
  wchar_t buffer[64] = {};
  const DWORD n = GetEnvironmentVariableW(name, buffer, 64);
  return n > 0 && n < 64 && value == buffer;
}

TEST(StartUnplugged, OpenFailsUntilPlugged) {
  if (!EnvironmentIs(L"LYNTOX_SIM_PLUGGED", L"0")) GTEST_SKIP() << "needs LYNTOX_SIM_PLUGGED=0";
  EXPECT_FALSE(Opened());
  ASSERT_TRUE(Register());
  Control(Command::kPlug);
  EXPECT_EQ(NotifyLog::Instance().WaitFor(1), (std::vector<lyntox::ULONG>{3}));
  EXPECT_TRUE(Opened());
  Cancel();
}

TEST(LoopbackTarget, EchoesInBothBitOrders) {
  if (!EnvironmentIs(L"LYNTOX_SIM_TARGET", L"loopback")) {
    GTEST_SKIP() << "needs LYNTOX_SIM_TARGET=loopback";
  }
  ASSERT_TRUE(Opened());
  const Bytes sent = {0x01, 0x02, 0xA5, 0xFF};
  for (lyntox::ULONG mode : {lyntox::kStreamMsbFirst, lyntox::kStreamLsbFirst}) {
    ASSERT_TRUE(lyntox::Succeeded(Api().LYNTO_SetStream(0, mode)));
    EXPECT_EQ(Stream(sent), sent);
  }
  EXPECT_EQ(Control(Command::kStatus).status.adapter.target, lyntosim::TargetKind::kLoopback);
}

TEST(UnknownTarget, OpenFailsButControlWorks) {
  if (!EnvironmentIs(L"LYNTOX_SIM_TARGET", L"eeprom")) {
    GTEST_SKIP() << "needs LYNTOX_SIM_TARGET=eeprom";
  }
  EXPECT_FALSE(Opened());
  EXPECT_EQ(Control(Command::kStatus).status.adapter.target, lyntosim::TargetKind::kNone);
  const simtest::ToolRun run = simtest::RunLyntosim(L"status");
  EXPECT_NE(run.output.find("target: none (unknown LYNTOX_SIM_TARGET value)"), std::string::npos)
      << run.output;
}

// LYNTOX_SIM_FLASH_IMAGE naming a 17-byte file: the flash does not start, the
// file is left as it is, lyntosim status says why, and an image attached at
// run time starts the flash.
TEST(FlashImageRefused, OpenFailsStatusSaysWhyFileUntouched) {
  if (!EnvironmentIs(L"LYNTOX_SIM_FLASH_IMAGE", L"short-image.bin")) {
    GTEST_SKIP() << "needs LYNTOX_SIM_FLASH_IMAGE=short-image.bin";
  }
  EXPECT_FALSE(Opened());
  const simtest::ToolRun run = simtest::RunLyntosim(L"status");
  EXPECT_NE(run.output.find("short-image.bin is 17 bytes, not 1048576; the flash did not start"),
            std::string::npos)
      << run.output;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(L"short-image.bin", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 17u);

  const std::wstring good = spidemo::ModuleFolder() + L"\\flash-image-refused-good.bin";
  DeleteFileW(good.c_str());
  const simtest::ToolRun attach = simtest::RunLyntosim(L"flash image \"" + good + L"\"");
  EXPECT_EQ(attach.exitCode, 0u) << attach.output;
  EXPECT_NE(attach.output.find("(in sync)"), std::string::npos) << attach.output;
  EXPECT_TRUE(Opened());
  EXPECT_EQ(Stream({0x9F, 0, 0, 0}), kJedecIdAnswer);
  Api().LYNTO_CloseDevice(0);
  DeleteFileW(good.c_str());
}

}  // namespace
