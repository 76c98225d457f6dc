// The Read\Write command end to end, minus the wire: an in-memory loopback
// library (what goes out comes back) and a window that only holds texts.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/stream_transfer.h"
#include "bench/bench_texts.h"
#include "hexconv/hexconv.h"

namespace spidemo::bench {
namespace {

lyntox::BOOL LYNTO_STDCALL LoopbackSetStream(lyntox::ULONG, lyntox::ULONG) { return 1; }

lyntox::BOOL LYNTO_STDCALL LoopbackStreamSPI4(lyntox::ULONG, lyntox::ULONG, lyntox::ULONG length,
                                              lyntox::PVOID buffer) {
  benchmark::DoNotOptimize(length);
  benchmark::DoNotOptimize(buffer);
  return 1;
}

// The typed texts stay as they are, so every iteration does the same work.
class TextOnlyView : public MainView {
 public:
  TextOnlyView(std::u16string length, std::u16string data)
      : length_(std::move(length)), data_(std::move(data)) {}

  std::u16string shownData;

  void SetCaption(std::u16string_view) override {}
  void SetReadWriteEnabled(bool) override {}
  void SetTabVisible(int, bool) override {}
  std::u16string LengthText() const override { return length_; }
  void SetLengthText(std::u16string_view) override {}
  std::u16string DataText() const override { return data_; }
  void SetDataText(std::u16string_view text) override { shownData = text; }
  bool MsbSelected() const override { return true; }
  bool LsbSelected() const override { return false; }
  void ScheduleEventTurn() override {}
  void ShowMessage(std::u16string_view, MessageKind, std::u16string_view) override {
    std::abort();  // every case here succeeds
  }

 private:
  std::u16string length_;
  std::u16string data_;
};

void RunCommand(benchmark::State& state, std::size_t bytes, std::size_t pastedBytes) {
  TextOnlyView view(hexconv::FormatCount(static_cast<std::uint32_t>(bytes)), HexPairs(pastedBytes));
  lyntox::Api api;
  api.LYNTO_SetStream = &LoopbackSetStream;
  api.LYNTO_StreamSPI4 = &LoopbackStreamSPI4;
  const AdapterState adapter{0, true};
  for (auto _ : state) {
    RunStreamTransfer(view, api, adapter);
    benchmark::DoNotOptimize(view.shownData.data());
  }
  if (view.shownData.size() != 3 * bytes) state.SkipWithError("wrong result text");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The data box holds exactly the bytes asked for.
void BM_ReadWrite(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  RunCommand(state, n, n);
}
BENCHMARK(BM_ReadWrite)->Arg(64)->Arg(4096);

// 4096 bytes asked for out of a 1 MiB paste (512 Ki pairs).
void BM_ReadWriteFromMebibytePaste(benchmark::State& state) { RunCommand(state, 4096, 512 * 1024); }
BENCHMARK(BM_ReadWriteFromMebibytePaste);

// The floor under BM_ReadWrite/4096: only the conversions the command cannot
// avoid, parsing 4096 pairs from UTF-16 and formatting 4096 "XX ", into
// buffers allocated once. The command's time over this is its own overhead.
void BM_ReadWriteFloor(benchmark::State& state) {
  constexpr std::size_t kBytes = 4096;
  const std::u16string typed = HexPairs(kBytes);
  std::array<std::uint8_t, kBytes> bytes{};
  std::u16string shown(3 * kBytes, u' ');
  for (auto _ : state) {
    hexconv::ReadHexPairs(typed, bytes, static_cast<std::int32_t>(kBytes));
    benchmark::DoNotOptimize(bytes.data());
    hexconv::FormatBytes(bytes, shown.data());
    benchmark::DoNotOptimize(shown.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_ReadWriteFloor);

}  // namespace
}  // namespace spidemo::bench
