// Entry point: load the device library, open the main window and run its message loop.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "device/library_loader_win32.h"
#include "panel/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // Never look for DLLs in the current directory.
  SetDllDirectoryW(L"");
  INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                   ICC_TAB_CLASSES | ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);

  spidemo::LyntoxLibrary library;
  spidemo::MainWindow mainWindow(library.Binding());
  if (!mainWindow.Create(instance)) return 1;
  ShowWindow(mainWindow.Handle(), show);
  UpdateWindow(mainWindow.Handle());

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (mainWindow.PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
