// Entry point: load the device library, open frmMain and run its message loop.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "device/library_loader_win32.h"
#include "panel/frm_main.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // Never look for DLLs in the current directory.
  SetDllDirectoryW(L"");
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  spidemo::LyntoxLibrary library;
  spidemo::FrmMain frmMain(library.Binding());
  if (!frmMain.Create(instance)) return 1;
  ShowWindow(frmMain.Handle(), show);
  UpdateWindow(frmMain.Handle());

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (frmMain.Handle() != nullptr && IsDialogMessageW(frmMain.Handle(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
