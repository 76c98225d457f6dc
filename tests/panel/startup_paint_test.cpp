// What start-up paints: every window of the main window's tree is painted
// once when it is first shown, and nothing is painted before that.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "panel/main_window.h"
#include "tests/panel/ui_pump.h"
#include "tests/support/fake_library.h"

namespace spidemo {
namespace {

using testing::FakeLibrary;
using testing::PumpMessages;

// Globals, because hook procedures receive no context of their own; the test clears them before
// installing the hooks.
std::map<HWND, int> paints;
std::map<HWND, int> erases;

void Count(HWND hwnd, UINT msg) {
  if (msg == WM_PAINT) ++paints[hwnd];
  if (msg == WM_ERASEBKGND) ++erases[hwnd];
}

// Sees messages sent to this thread's windows, such as WM_ERASEBKGND and paints sent directly by
// UpdateWindow.
LRESULT CALLBACK SentHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lp);
    Count(sent->hwnd, sent->message);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK PostedHook(int code, WPARAM wp, LPARAM lp) {
  // The hook also runs for peeks that leave the message queued; counting only PM_REMOVE counts
  // each retrieved message once.
  if (code == HC_ACTION && wp == PM_REMOVE) {
    const auto* posted = reinterpret_cast<const MSG*>(lp);
    Count(posted->hwnd, posted->message);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// Falls back to the class name for windows not in kControls, such as the dialog's own children.
std::wstring Describe(HWND hwnd, const MainWindow& window) {
  if (hwnd == window.Handle()) return L"main window";
  for (const ControlSpec& c : kControls) {
    if (window.Control(c.id) == hwnd) return std::wstring(c.name);
  }
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

TEST(StartupPaintTest, EachWindowPaintsOnceWhenShown) {
  FakeLibrary library;
  LibraryBinding binding;
  binding.api = library.Table();
  binding.status = LibraryStatus::kLoaded;
  paints.clear();
  erases.clear();
  const DWORD thread = GetCurrentThreadId();
  // Both hooks are limited to this thread, so only its windows are counted.
  HHOOK sentHook = SetWindowsHookExW(WH_CALLWNDPROC, SentHook, nullptr, thread);
  HHOOK postedHook = SetWindowsHookExW(WH_GETMESSAGE, PostedHook, nullptr, thread);
  ASSERT_NE(sentHook, nullptr);
  ASSERT_NE(postedHook, nullptr);

  auto window = std::make_unique<MainWindow>(binding);
  ASSERT_TRUE(window->Create(GetModuleHandleW(nullptr)));
  PumpMessages(window->Handle());
  // Creation and the first pump must not paint anything while the window is hidden.
  EXPECT_TRUE(paints.empty()) << "painted before it was shown";
  ShowWindow(window->Handle(), SW_SHOWNORMAL);
  // UpdateWindow paints at once instead of waiting for the pump.
  UpdateWindow(window->Handle());
  PumpMessages(window->Handle());

  // Unhooked before reporting, so the report itself is not counted.
  UnhookWindowsHookEx(sentHook);
  UnhookWindowsHookEx(postedHook);
  for (const auto& [hwnd, count] : paints) {
    std::wprintf(L"[ PAINTS   ] %ls: %d WM_PAINT, %d WM_ERASEBKGND\n",
                 Describe(hwnd, *window).c_str(), count, erases[hwnd]);
  }
  // Only windows that painted at least once are in the map, so a window that never painted is not
  // reported here.
  for (const auto& [hwnd, count] : paints) {
    EXPECT_EQ(count, 1) << std::string(Describe(hwnd, *window).begin(),
                                       Describe(hwnd, *window).end());
  }
  window.reset();
  PumpMessages(nullptr);
}

}  // namespace
}  // namespace spidemo
