// Finding, reading and answering the message boxes another process shows.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace spidemo::e2e {

struct MessageBoxView {
  HWND hwnd = nullptr;
  std::wstring title;
  std::wstring text;
  std::vector<int> buttons;  // visible buttons by id (IDOK, IDCANCEL, ...), ascending
  bool hasIcon = false;
};

// The visible message box of a process, if one is up.
std::optional<MessageBoxView> FindMessageBox(DWORD processId);
std::optional<MessageBoxView> WaitForMessageBox(DWORD processId, DWORD timeoutMs);

// Clicks one of the box's buttons and waits for the box to go.
bool Answer(const MessageBoxView& box, int buttonId);

}  // namespace spidemo::e2e
