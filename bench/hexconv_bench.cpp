// The three conversions alone, at the sizes the command uses them.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/bench_texts.h"
#include "hexconv/hexconv.h"

namespace spidemo::bench {
namespace {

// The typed text is copied into s inside the loop, so every call starts from the same text and the
// copy's cost is part of the timing.
void BM_HexStrToLng(benchmark::State& state) {
  const std::u16string typed = u"  1000 ";
  for (auto _ : state) {
    std::u16string s = typed;
    benchmark::DoNotOptimize(hexconv::ParseHexCount(s));
  }
}
BENCHMARK(BM_HexStrToLng);

// A length box holding a 1 MiB paste.
void BM_HexStrToLngMebibyte(benchmark::State& state) {
  // 512 Ki pairs; each iteration copies the whole text before parsing it.
  const std::u16string typed = HexPairs(512 * 1024);
  for (auto _ : state) {
    std::u16string s = typed;
    benchmark::DoNotOptimize(hexconv::ParseHexCount(s));
  }
}
BENCHMARK(BM_HexStrToLngMebibyte);

void BM_HexStrToBuf(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::u16string text = HexPairs(static_cast<std::size_t>(n));
  // 4096 bytes, the largest argument registered below, so n never exceeds the buffer.
  std::array<std::uint8_t, 4096> buf{};
  for (auto _ : state) {
    hexconv::ReadHexPairs(text, buf, n);
    benchmark::DoNotOptimize(buf.data());
  }
  // Throughput counts n bytes per iteration.
  state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_HexStrToBuf)->Arg(64)->Arg(4096);

void BM_ByteToHex(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    for (std::size_t k = 0; k < n; ++k) {
      // The byte value wraps modulo 256: k = 7 gives 270, which becomes 14.
      std::u16string pair = hexconv::FormatByte(static_cast<std::uint8_t>(k * 37 + 11));
      benchmark::DoNotOptimize(pair.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_ByteToHex)->Arg(64)->Arg(4096);

}  // namespace
}  // namespace spidemo::bench
