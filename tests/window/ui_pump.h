// Helpers for driving a window of this process from a test: pump its queue
// the way the program's loop does, and answer message boxes from a second
// thread while the test's own thread sits in their modal loop.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spidemo::testing {

inline std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Dispatches everything queued for this thread, as the program's loop does.
inline void PumpMessages(HWND dialog) {
  for (int idle = 0; idle < 3; ++idle) {
    MSG msg;
    bool any = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      if (msg.message == WM_QUIT) continue;
      if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!any) Sleep(10);
  }
}

struct AnsweredBox {
  std::wstring title;
  std::wstring text;
  bool hasIcon;
  bool hasCancel;
};

// Watches for message boxes owned by one thread, records them and presses OK.
class MessageBoxAnswerer {
 public:
  explicit MessageBoxAnswerer(DWORD uiThread) : uiThread_(uiThread), worker_([this] { Run(); }) {}
  ~MessageBoxAnswerer() {
    stop_ = true;
    worker_.join();
  }
  std::vector<AnsweredBox> Boxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.clear();
  }

 private:
  static std::wstring TextOf(HWND hwnd) {
    wchar_t buffer[512] = {};
    GetWindowTextW(hwnd, buffer, 512);
    return buffer;
  }
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM self) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) {
      reinterpret_cast<MessageBoxAnswerer*>(self)->Answer(hwnd);
    }
    return TRUE;
  }
  void Answer(HWND box) {
    // Unused buttons of a box may exist hidden, so only visible ones count.
    HWND cancel = GetDlgItem(box, IDCANCEL);
    AnsweredBox seen{TextOf(box), TextOf(GetDlgItem(box, 0xFFFF)), false,
                     cancel != nullptr && IsWindowVisible(cancel)};
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child) &&
          SendMessageW(child, STM_GETICON, 0, 0) != 0) {
        seen.hasIcon = true;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      boxes_.push_back(seen);
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Wait for it to go so it is not answered twice.
    for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(5);
  }
  void Run() {
    while (!stop_) {
      EnumThreadWindows(uiThread_, Visit, reinterpret_cast<LPARAM>(this));
      Sleep(10);
    }
  }

  DWORD uiThread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<AnsweredBox> boxes_;
  std::thread worker_;
};

}  // namespace spidemo::testing
