// What recording the wire trace costs the simulated adapter's 4096-byte
// stream call (loopback target, portable library level), trace on and off.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/model/sim_library.h"

namespace lyntosim::bench {
namespace {

constexpr std::uint32_t kBytes = 4096;
// The trace file starts afresh this often, so a long run does not fill the disk.
constexpr int kTransfersPerFile = 32;

std::filesystem::path TraceFile() {
  return std::filesystem::temp_directory_path() / "lyntosim-bench-trace.vcd";
}

void StreamCall(benchmark::State& state, bool traced) {
  SimConfig config;
  config.target = TargetKind::kLoopback;
  SimLibrary library(config);
  library.Open(0);
  const auto start = [&library] { library.StartTrace(TraceFile()); };
  if (traced && (start(), !library.Status().trace.active)) {
    state.SkipWithError("cannot write the trace file");
    return;
  }
  std::vector<std::uint8_t> data(kBytes);
  for (std::uint32_t i = 0; i < kBytes; ++i) data[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
  std::vector<std::uint8_t> io = data;
  int inFile = 0;
  for (auto _ : state) {
    if (traced && ++inFile == kTransfersPerFile) {
      state.PauseTiming();
      start();
      inFile = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(library.Stream(0, kChipSelect0, kBytes, io.data()));
    benchmark::ClobberMemory();
  }
  if (traced) {
    const TraceStatus trace = library.Status().trace;
    if (trace.error != TraceError::kNone) state.SkipWithError("writing the trace failed");
    library.StopTrace();
    // One header and one 4096-byte transfer, for the size of such a trace.
    start();
    library.Stream(0, kChipSelect0, kBytes, io.data());
    library.StopTrace();
    state.counters["trace_file_bytes"] =
        static_cast<double>(std::filesystem::file_size(TraceFile()));
    std::filesystem::remove(TraceFile());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}

void BM_SimStream4096_TraceOff(benchmark::State& state) { StreamCall(state, false); }
void BM_SimStream4096_TraceOn(benchmark::State& state) { StreamCall(state, true); }

BENCHMARK(BM_SimStream4096_TraceOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimStream4096_TraceOn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lyntosim::bench
