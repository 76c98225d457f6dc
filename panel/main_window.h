// The program's only window (frmMain in the inventory): a thin Win32 shell
// that creates the controls from the inventory and hands its events to the logic.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>

#include "app/adapter_session.h"
#include "app/main_view.h"
#include "app/transfer_log.h"
#include "device/library_binding.h"
#include "panel/main_window_layout.h"
#include "panel/transfer_log_window.h"

namespace spidemo {

class MainWindow final : public MainView {
 public:
  explicit MainWindow(const LibraryBinding& library);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and runs the start-up; the window is not yet shown.
  bool Create(HINSTANCE instance);
  HWND Handle() const { return hwnd_; }
  HWND Control(int id) const;
  // Keys the windows handle before the message is dispatched: Ctrl+L while
  // the main window is active, and Tab, Enter and Esc in either window.
  bool PreTranslateMessage(MSG& msg);

  // MainView: what the logic reads and writes.
  void SetCaption(std::u16string_view text) override;
  void SetReadWriteEnabled(bool enabled) override;
  void SetTabVisible(int tab, bool visible) override;
  std::u16string LengthText() const override;
  void SetLengthText(std::u16string_view text) override;
  std::u16string DataText() const override;
  void SetDataText(std::u16string_view text) override;
  bool MsbSelected() const override;
  bool LsbSelected() const override;
  void ShowMessage(std::u16string_view text, MessageKind kind, std::u16string_view title) override;
  void ScheduleEventTurn() override;

 private:
  template <typename Window>
  friend LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void OnWindowGone();
  static LRESULT CALLBACK RelayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                    DWORD_PTR self);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

  bool OnCreate();
  void OnDestroy();
  void OnCommand(int id, int code);
  void OnActivate(bool active);
  void OnNextControl(WPARAM target, bool targetIsWindow);
  void CreateControls(int dpi);
  void CreateFonts(int dpi);
  void RebuildTabStrip();
  void UpdateOptionTabStops();
  void AddTransferLogMenuItem();
  void ShowTransferLog();
  void SendAgain(const ResendRequest& request);

  const LibraryBinding& library_;
  TransferLog log_;
  std::optional<AdapterSession> session_;
  std::unique_ptr<TransferLogWindow> logWindow_;
  HACCEL accelerators_ = nullptr;
  HWND hwnd_ = nullptr;
  std::array<HWND, kControls.size()> controls_{};
  std::array<bool, kTabCaptions.size()> tabVisible_{};
  HFONT uiFont_ = nullptr;
  HFONT tabFont_ = nullptr;
  HWND focusBeforeDeactivation_ = nullptr;
};

}  // namespace spidemo
