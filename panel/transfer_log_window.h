// The transfer log's own top-level window, owned by the main window: a
// report-style list of the log (a virtual list: rows are drawn from the log
// as they are shown) and the buttons copy, save, clear and send again, also
// on the list's context menu. Enter on a row sends it again; Esc hides the
// window. It only shows the log; the logic records into it.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <array>
#include <functional>
#include <vector>

#include "app/transfer_log.h"
#include "panel/control_ids.h"
#include "panel/transfer_log_layout.h"

namespace spidemo {

class TransferLogWindow {
 public:
  using SendAgainFn = std::function<void(const ResendRequest&)>;

  TransferLogWindow(TransferLog& log, SendAgainFn sendAgain);
  ~TransferLogWindow();
  TransferLogWindow(const TransferLogWindow&) = delete;
  TransferLogWindow& operator=(const TransferLogWindow&) = delete;

  // Shows and activates the window, creating it beside its owner the first time.
  bool Show(HWND owner);
  HWND Handle() const { return hwnd_; }
  HWND List() const { return list_; }
  // Tab, Enter and Esc for the window's controls; true when msg was used.
  bool TranslateDialogKeys(MSG& msg);

  // The list follows the log: call after each change.
  void OnLogChanged();

 private:
  template <typename Window>
  friend LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void OnWindowGone();
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

  bool Create(HWND owner);
  bool OnCreate();
  void OnDestroy();
  void OnSize(int width, int height);
  LRESULT OnNotify(const NMHDR& header);
  void OnCommand(int id);
  void OnContextMenu(int x, int y);
  void OnDisplayInfo(NMLVDISPINFOW& info);

  void CopySelection();
  void SaveAsCsv();
  void Clear();
  void SendAgain();
  std::vector<std::size_t> SelectedRows() const;
  void UpdateSendAgain();
  int Dpi() const;

  TransferLog& log_;
  SendAgainFn sendAgain_;
  LogTexts texts_;
  HWND hwnd_ = nullptr;
  HWND list_ = nullptr;
  std::array<HWND, kLogButtonCount> buttons_{};
  HFONT font_ = nullptr;
  std::size_t shownRows_ = 0;  // the list's item count
};

}  // namespace spidemo
