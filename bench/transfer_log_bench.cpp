// Recording must not slow a transfer: the Read\Write command as the session
// runs it, 4096 bytes over an in-memory loopback, with the transfer log
// attached and without (the floor). The argument is the log's bound: 10000,
// the real one, is full after the first iterations, so each press also drops
// the oldest entry and writes its 8 KiB into memory last touched 10,000
// presses ago; 16 keeps the log in the cache and shows the recording's own
// work apart from that.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "app/adapter_session.h"
#include "bench/bench_texts.h"
#include "hexconv/hexconv.h"

namespace spidemo::bench {
namespace {

lyntox::HANDLE LYNTO_STDCALL Open(lyntox::ULONG) { return reinterpret_cast<lyntox::HANDLE>(1); }
void LYNTO_STDCALL Close(lyntox::ULONG) {}
lyntox::BOOL LYNTO_STDCALL Notify(lyntox::ULONG, lyntox::PCHAR, lyntox::NotifyRoutineFn) {
  return 1;
}
lyntox::BOOL LYNTO_STDCALL SetStream(lyntox::ULONG, lyntox::ULONG) { return 1; }
lyntox::BOOL LYNTO_STDCALL Stream(lyntox::ULONG, lyntox::ULONG, lyntox::ULONG length,
                                  lyntox::PVOID buffer) {
  benchmark::DoNotOptimize(length);
  benchmark::DoNotOptimize(buffer);
  return 1;
}
void LYNTO_STDCALL Routine(lyntox::ULONG) {}

// Holds the typed texts; the result is kept so the work cannot be skipped.
class TextOnlyView : public MainView {
 public:
  std::u16string length, data, shown;
  void SetCaption(std::u16string_view) override {}
  void SetReadWriteEnabled(bool) override {}
  void SetTabVisible(int, bool) override {}
  std::u16string LengthText() const override { return length; }
  void SetLengthText(std::u16string_view) override {}
  std::u16string DataText() const override { return data; }
  void SetDataText(std::u16string_view text) override { shown = text; }
  bool MsbSelected() const override { return true; }
  bool LsbSelected() const override { return false; }
  void ScheduleEventTurn() override {}
  void ShowMessage(std::u16string_view, MessageKind, std::u16string_view) override {}
};

void RunPresses(benchmark::State& state, bool logged) {
  constexpr std::size_t kBytes = 4096;
  TextOnlyView view;
  view.length = hexconv::FormatCount(kBytes);
  view.data = HexPairs(kBytes);
  LibraryBinding library;
  library.status = LibraryStatus::kLoaded;
  library.api = {&Open, &Close, &Notify, &SetStream, &Stream};
  TransferLog log(static_cast<std::size_t>(state.range(0)));
  AdapterSession session(view, library, &Routine, logged ? &log : nullptr);
  session.Startup();
  for (auto _ : state) {
    session.RunReadWrite();
    benchmark::DoNotOptimize(view.shown.data());
  }
  if (view.shown.size() != 3 * kBytes) state.SkipWithError("no result shown");
  if (logged && log.RowCount() == 0) state.SkipWithError("nothing recorded");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

// The floor: the same command with no log (the argument is unused).
void BM_ReadWriteUnlogged(benchmark::State& state) { RunPresses(state, false); }
void BM_ReadWriteLogged(benchmark::State& state) { RunPresses(state, true); }
BENCHMARK(BM_ReadWriteUnlogged)->Arg(0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadWriteLogged)->Arg(16)->Arg(10000)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace spidemo::bench
