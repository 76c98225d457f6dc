// Helpers for driving a window of this process from a test: pump its queue
// the way the program's loop does, and answer its message boxes.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/message_box_probe.h"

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

// Answers with OK every message box this process shows, from a thread of its
// own while the test's thread sits in the box's modal loop, and keeps what it saw.
class MessageBoxAnswerer {
 public:
  MessageBoxAnswerer() : worker_([this] { Run(); }) {}
  ~MessageBoxAnswerer() {
    stop_ = true;
    worker_.join();
  }
  std::vector<e2e::MessageBoxView> Boxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }

 private:
  void Run() {
    while (!stop_) {
      if (auto box = e2e::FindMessageBox(GetCurrentProcessId())) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          boxes_.push_back(*box);
        }
        e2e::Answer(*box, IDOK);
      }
      Sleep(10);
    }
  }

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<e2e::MessageBoxView> boxes_;
  std::thread worker_;
};

}  // namespace spidemo::testing
