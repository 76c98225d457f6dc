// The simulated flash's costs, each against its floor in the same run:
// - a 4096-byte read (03, address, 4092 data bytes) through the flash target,
//   with an image attached, against the same call over the loopback target:
//   write-through must not touch reads (goal: ratio <= 1.2);
// - a page program written through to an image on disk (WREN, 02 with 256
//   bytes) against writing and flushing 256 bytes to a file alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "sim/model/sim_library.h"

namespace lyntosim::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBytes = 4096;

fs::path ScratchFile(const char* name) { return fs::temp_directory_path() / name; }

SimConfig Config(TargetKind target, const fs::path& image) {
  SimConfig config;
  config.target = target;
  config.flash.time.factor = 0;  // instant: a program's busy time is not the cost here
  if (!image.empty()) config.flash.imageFile = image.u16string();
  return config;
}

void Read4096(benchmark::State& state, TargetKind target) {
  const fs::path image = ScratchFile("lyntosim-bench-read.bin");
  fs::remove(image);
  SimLibrary library(Config(target, target == TargetKind::kFlash ? image : fs::path()));
  if (library.Open(0) != OpenResult::kOpened) {
    state.SkipWithError("the adapter did not open");
    return;
  }
  std::vector<std::uint8_t> io(kBytes, 0);
  for (auto _ : state) {
    io[0] = 0x03;
    io[1] = io[2] = io[3] = 0;
    benchmark::DoNotOptimize(library.Stream(0, kChipSelect0, kBytes, io.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
  fs::remove(image);
}

void BM_SimRead4096_Flash(benchmark::State& state) { Read4096(state, TargetKind::kFlash); }
void BM_SimRead4096_Loopback(benchmark::State& state) { Read4096(state, TargetKind::kLoopback); }
BENCHMARK(BM_SimRead4096_Flash)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimRead4096_Loopback)->Unit(benchmark::kMicrosecond);

void BM_PageProgramWriteThrough(benchmark::State& state) {
  const fs::path image = ScratchFile("lyntosim-bench-program.bin");
  fs::remove(image);
  SimLibrary library(Config(TargetKind::kFlash, image));
  if (library.Open(0) != OpenResult::kOpened) {
    state.SkipWithError("the adapter did not open");
    return;
  }
  std::vector<std::uint8_t> program(4 + 256);
  std::uint32_t page = 0;
  for (auto _ : state) {
    std::uint8_t wren = 0x06;
    library.Stream(0, kChipSelect0, 1, &wren);
    const std::uint32_t address = (page++ % 4096) * 256;
    program[0] = 0x02;
    program[1] = static_cast<std::uint8_t>(address >> 16);
    program[2] = static_cast<std::uint8_t>(address >> 8);
    program[3] = 0;
    for (std::size_t i = 4; i < program.size(); ++i)
      program[i] = static_cast<std::uint8_t>(i + page);
    benchmark::DoNotOptimize(library.Stream(
        0, kChipSelect0, static_cast<std::uint32_t>(program.size()), program.data()));
  }
  if (!library.Status().adapter.image.inSync) state.SkipWithError("the image fell out of sync");
  fs::remove(image);
}
BENCHMARK(BM_PageProgramWriteThrough)->Unit(benchmark::kMicrosecond);

// The floor: 256 bytes written at a page's place in a 1 MiB file and flushed.
void BM_FileWrite256(benchmark::State& state) {
  const fs::path file = ScratchFile("lyntosim-bench-file.bin");
  {
    std::ofstream create(file, std::ios::binary | std::ios::trunc);
    const std::vector<char> erased(1u << 20, '\xFF');
    create.write(erased.data(), static_cast<std::streamsize>(erased.size()));
  }
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  std::vector<char> bytes(256);
  std::uint32_t page = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i + page);
    out.seekp(static_cast<std::streamoff>((page++ % 4096) * 256));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    benchmark::DoNotOptimize(out.good());
  }
  out.close();
  fs::remove(file);
}
BENCHMARK(BM_FileWrite256)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lyntosim::bench
