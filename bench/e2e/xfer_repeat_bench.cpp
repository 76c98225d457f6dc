// spixfer --repeat under wine: what each further transfer of 4096 bytes over
// the stand-in's loopback costs, against the library call alone, timed in
// this process by a small probe in the same run.
//
// The per-transfer cost is the difference between a long and a short run of
// spixfer.exe divided by the difference in transfers, so its start-up and
// loading drop out. The probe loads the same LYNTOX.DLL here and times
// LYNTO_StreamSPI4 alone, and LYNTO_SetStream with it as spixfer (and the
// window) call them for each transfer.
//
// Usage: e2e_xfer_repeat_bench [transfers in the long run]   (default 20000)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/e2e/sample_stats.h"
#include "device/bind_exports_win32.h"
#include "tests/console/xfer_folder.h"
#include "tests/win32/remote_window.h"

namespace {

using namespace spidemo::e2e;

constexpr int kRounds = 5;
constexpr std::size_t kBytes = 4096;

// Wall time of one spixfer run to its end, in microseconds; < 0 on failure.
// Its output goes to a file in its folder, unread.
double TimedRun(const XferFolder& folder, const std::wstring& arguments) {
  const double start = NowMicroseconds();
  auto child = folder.Start(arguments, CREATE_NO_WINDOW);
  const auto code = child ? child->WaitForExit(600000) : std::nullopt;
  const double end = NowMicroseconds();
  if (code != std::optional<DWORD>(0)) {
    std::fprintf(stderr, "spixfer failed: %s\n",
                 folder.ReadFile(L"stderr.txt").value_or("").c_str());
    return -1;
  }
  return end - start;
}

// Microseconds per call of the given kind, over the loopback stand-in loaded here.
struct ProbeTimes {
  std::vector<double> streamOnly;
  std::vector<double> modeAndStream;
};

bool Probe(int calls, ProbeTimes& times) {
  SetEnvironmentVariableW(L"LYNTOX_SIM_TARGET", L"loopback");
  SetEnvironmentVariableW(L"LYNTOX_SIM_CHANNEL", L"bench.probe");
  const HMODULE module = LoadLibraryW((ProgramFolder() + L"\\LYNTOX.DLL").c_str());
  lyntox::Api api;
  if (module == nullptr || lyntox::BindExports(module, api) != nullptr ||
      lyntox::OpenFailed(api.LYNTO_OpenDevice(0))) {
    std::fprintf(stderr, "the probe could not load or open the stand-in\n");
    return false;
  }
  std::vector<unsigned char> buffer(kBytes, 0);
  for (int round = 0; round < kRounds; ++round) {
    double start = NowMicroseconds();
    for (int k = 0; k < calls; ++k) {
      api.LYNTO_StreamSPI4(0, lyntox::kChipSelect, kBytes, buffer.data());
    }
    times.streamOnly.push_back((NowMicroseconds() - start) / calls);
    start = NowMicroseconds();
    for (int k = 0; k < calls; ++k) {
      api.LYNTO_SetStream(0, lyntox::kStreamMsbFirst);
      api.LYNTO_StreamSPI4(0, lyntox::kChipSelect, kBytes, buffer.data());
    }
    times.modeAndStream.push_back((NowMicroseconds() - start) / calls);
  }
  api.LYNTO_CloseDevice(0);
  FreeLibrary(module);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int longRun = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 20000;
  if (longRun < 200 || longRun > 1000000) {
    std::fprintf(stderr, "usage: e2e_xfer_repeat_bench [transfers, 200 to 1000000]\n");
    return 2;
  }
  const int shortRun = longRun / 10;
  std::string error;
  auto folder = XferFolder::Create(XferLibrary::kSimulated, &error);
  if (!folder) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  folder->Set(L"LYNTOX_SIM_TARGET", L"loopback");
  const std::wstring bytes = L" -n 4096 00*4096";

  std::vector<double> quiet;
  std::vector<double> lines;
  ProbeTimes probe;
  for (int round = 0; round < kRounds; ++round) {
    for (auto [into, options] : {std::pair{&quiet, L"-q"}, std::pair{&lines, L""}}) {
      const double shortTime =
          TimedRun(*folder, std::wstring(options) + L" -r " + std::to_wstring(shortRun) + bytes);
      const double longTime =
          TimedRun(*folder, std::wstring(options) + L" -r " + std::to_wstring(longRun) + bytes);
      if (shortTime < 0 || longTime < 0) return 1;
      into->push_back((longTime - shortTime) / (longRun - shortRun));
    }
  }
  if (!Probe(longRun - shortRun, probe)) return 1;

  const SampleStats streamOnly = Summarise(probe.streamOnly);
  const SampleStats modeAndStream = Summarise(probe.modeAndStream);
  const SampleStats quietStats = Summarise(quiet);
  const SampleStats lineStats = Summarise(lines);
  std::printf("spixfer --repeat, %zu bytes per transfer over loopback, under wine (%d rounds):\n",
              kBytes, kRounds);
  PrintStats("spixfer -q, per further transfer", quietStats, quiet.size(), "us");
  PrintStats("spixfer, a line each to a file, per transfer", lineStats, lines.size(), "us");
  PrintStats("probe: LYNTO_StreamSPI4 alone", streamOnly, probe.streamOnly.size(), "us");
  PrintStats("probe: LYNTO_SetStream + LYNTO_StreamSPI4", modeAndStream, probe.modeAndStream.size(),
             "us");
  std::printf("ratio -q / StreamSPI4 alone:             %.3f\n",
              quietStats.median / streamOnly.median);
  std::printf("ratio -q / SetStream + StreamSPI4:       %.3f   (target: <= 1.1)\n",
              quietStats.median / modeAndStream.median);
  std::printf("ratio with lines / SetStream + StreamSPI4: %.3f\n",
              lineStats.median / modeAndStream.median);
  return 0;
}
