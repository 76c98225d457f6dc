// "Read\Write" in the real window under wine: from the posted click to the
// data box holding the result, 4096 bytes over the stand-in's loopback.
// Printed beside it: the floor of the method, one sent round trip to the
// window, and the edit box's own share, the time it takes to take in the
// result text when it is set from outside.
//
// Usage: e2e_click_bench [runs]   (default 50)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "bench/e2e/sample_stats.h"
#include "panel/control_ids.h"
#include "tests/win32/remote_window.h"
#include "tests/win32/spidemo_app.h"

namespace {

using namespace spidemo::e2e;

constexpr std::size_t kBytes = 4096;

std::wstring HexBytes() {
  constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring text;
  for (std::size_t i = 0; i < kBytes; ++i) {
    text += kDigits[(i * 5 >> 4) & 0xF];
    text += kDigits[(i * 5) & 0xF];
  }
  return text;
}

std::wstring Groups(const std::wstring& pairs) {
  std::wstring text;
  for (std::size_t i = 0; i < pairs.size(); i += 2) text += pairs.substr(i, 2) + L" ";
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 50;
  if (runs < 1 || runs > 100000) {
    std::fprintf(stderr, "usage: e2e_click_bench [runs, 1 to 100000]\n");
    return 2;
  }
  std::string error;
  const auto app = SpidemoApp::Launch(LaunchOptions().Target(L"loopback"), &error);
  if (!app || !app->ReadWriteEnabled()) {
    std::fprintf(stderr, "spidemo.exe did not start ready: %s\n", error.c_str());
    return 1;
  }
  HWND data = app->Control(spidemo::kIdDataBox);
  const std::wstring typed = HexBytes();
  const std::wstring result = Groups(typed);
  const std::size_t resultLength = 3 * kBytes;
  if (!app->TypeLength(L"1000")) return 1;

  // The floor, on the idle window before the clicks begin.
  std::vector<double> roundTrips;
  for (int run = 0; run < runs; ++run) {
    if (const auto rt = RoundTripMicroseconds(data)) roundTrips.push_back(*rt / 1000);
  }
  std::vector<double> clicks;
  std::vector<double> resultSets;
  for (int run = 0; run < runs; ++run) {
    if (!app->TypeData(typed) || !app->Flush()) {
      std::fprintf(stderr, "the window stopped answering\n");
      return 1;
    }
    // The edit box's share: the same change of text, made from outside.
    const double setStart = NowMicroseconds();
    if (!app->TypeData(result)) return 1;
    resultSets.push_back((NowMicroseconds() - setStart) / 1000);
    if (!app->TypeData(typed)) return 1;
    const double pressed = NowMicroseconds();
    app->PressReadWrite();
    DWORD_PTR length = 0;
    const bool done = WaitUntil(
        [&] {
          return SendMessageTimeoutW(data, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kSendTimeoutMs,
                                     &length) &&
                 length == resultLength;
        },
        kLivenessTimeoutMs, 0);
    const double shown = NowMicroseconds();
    if (!done || app->MessageBox()) {
      std::fprintf(stderr, "no result after the click\n");
      return 1;
    }
    clicks.push_back((shown - pressed) / 1000);
  }
  if (app->DataText() != result || app->LengthText() != L"1000") {
    std::fprintf(stderr, "the result is not the loopback of the bytes sent\n");
    return 1;
  }
  std::printf("Read\\Write, %zu bytes over loopback, in the real window under wine:\n", kBytes);
  PrintStats("posted click to result shown", Summarise(clicks), clicks.size(), "ms");
  PrintStats("result text set from outside (edit box's share)", Summarise(resultSets),
             resultSets.size(), "ms");
  PrintStats("one sent round trip, idle window (floor)", Summarise(roundTrips), roundTrips.size(),
             "ms");
  std::printf("target: under 2 ms from click to result\n");
  return 0;
}
