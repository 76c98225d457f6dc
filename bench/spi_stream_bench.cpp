// The Read\Write command end to end, minus the wire: an in-memory loopback
// library (what goes out comes back) and a window that only holds texts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "bench/bench_texts.h"
#include "panel/spi_stream_command.h"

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
class TextOnlyView : public FrmMainView {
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
  void ShowMessage(std::u16string_view, unsigned, std::u16string_view) override {
    std::abort();  // every case here succeeds
  }

 private:
  std::u16string length_;
  std::u16string data_;
};

std::u16string CountText(std::size_t n) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string s;
  do {
    s.insert(s.begin(), kDigits[n & 0x0F]);
    n >>= 4;
  } while (n != 0);
  return s;
}

void RunCommand(benchmark::State& state, std::size_t bytes, std::size_t pastedBytes) {
  TextOnlyView view(CountText(bytes), HexPairs(pastedBytes));
  lyntox::Api api;
  api.LYNTO_SetStream = &LoopbackSetStream;
  api.LYNTO_StreamSPI4 = &LoopbackStreamSPI4;
  const DeviceState device{0, true};
  for (auto _ : state) {
    StreamSPIRW_Click(view, api, device);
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

}  // namespace
}  // namespace spidemo::bench
