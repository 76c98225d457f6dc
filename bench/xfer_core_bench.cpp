// spixfer's portable core at the sizes it meets: a 4096-byte BYTES argument
// and a 1,000-line script, each beside its floor, copying the same text once
// (what any reader of the text must at least do).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/xfer/byte_text.h"
#include "app/xfer/transfer_plan.h"

namespace spidemo::bench {
namespace {

// 4096 bytes as a user writes them: pairs with a blank between.
std::string BytesArgument() {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t k = 0; k < spixfer::kMaxTransferBytes; ++k) {
    const auto b = static_cast<unsigned>((k * 37 + 11) & 0xFF);
    if (k > 0) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

// 1,000 lines of a flash session: comments, sends, expectations, waits and
// repeats, as a script grows by hand.
std::string ThousandLineScript() {
  std::string text;
  for (int block = 0; block < 125; ++block) {
    char program[64];
    std::snprintf(program, sizeof program, "send 02 01%02X00 DE AD BE EF 00*28\n", block);
    text += "# page " + std::to_string(block) + "\n";
    text += "send 06\n";
    text += program;
    text += "wait 1\n";
    text += "repeat 3\n";
    text += "  send 05 00\n";
    text += "  expect ?? 00   # idle\n";
    text += "end\n";
  }
  return text;
}

void CopyOnce(benchmark::State& state, const std::string& text) {
  std::vector<char> copy(text.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_BytesArgumentFloorCopy(benchmark::State& state) { CopyOnce(state, BytesArgument()); }
BENCHMARK(BM_BytesArgumentFloorCopy);

void BM_BytesArgumentParse(benchmark::State& state) {
  const std::string text = BytesArgument();
  for (auto _ : state) {
    spixfer::ParsedBytes parsed = spixfer::ParseBytes(text, spixfer::Wildcards::kRefused);
    benchmark::DoNotOptimize(parsed.values.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BytesArgumentParse);

void BM_ScriptFloorCopy(benchmark::State& state) { CopyOnce(state, ThousandLineScript()); }
BENCHMARK(BM_ScriptFloorCopy);

void BM_ScriptPlan(benchmark::State& state) {
  const std::string text = ThousandLineScript();
  if (!std::holds_alternative<spixfer::TransferPlan>(spixfer::PlanScript({}, text, "bench.txt"))) {
    state.SkipWithError("the bench script does not parse");
    return;
  }
  for (auto _ : state) {
    spixfer::PlanResult plan = spixfer::PlanScript({}, text, "bench.txt");
    benchmark::DoNotOptimize(&plan);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScriptPlan);

}  // namespace
}  // namespace spidemo::bench
