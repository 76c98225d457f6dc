/*
 * Finds a process's message box among its visible windows of the dialog class by the text static
 * it carries, and reads its title, text, visible buttons and icon. Answer clicks a button and
 * waits until the box is gone or hidden.
 */
#include "tests/win32/message_box_probe.h"

#include "tests/win32/remote_window.h"
#include "tests/win32/wait_until.h"

namespace spidemo::e2e {

namespace {

// Message boxes are created with the predefined dialog class, whose name is "#32770".
constexpr wchar_t kDialogClass[] = L"#32770";
// The static that carries a message box's text.
constexpr int kTextId = 0xFFFF;
constexpr int kButtonIds[] = {IDOK, IDCANCEL, IDABORT, IDRETRY,    IDIGNORE,  IDYES,
                              IDNO, IDCLOSE,  IDHELP,  IDTRYAGAIN, IDCONTINUE};

bool ShowsIcon(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // Only visible statics with the SS_ICON style are asked; one that returns a non-null icon
    // counts.
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON || !IsWindowVisible(child)) {
      continue;
    }
    DWORD_PTR icon = 0;
    if (SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &icon) &&
        icon != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<MessageBoxView> FindMessageBox(DWORD processId) {
  // The first window that has the text static and whose title and text can both be read is
  // returned; others are skipped.
  for (HWND hwnd : VisibleWindowsOf(processId, kDialogClass)) {
    HWND textControl = GetDlgItem(hwnd, kTextId);
    if (textControl == nullptr) continue;
    MessageBoxView box;
    box.hwnd = hwnd;
    const auto title = ReadText(hwnd);
    const auto text = ReadText(textControl);
    if (!title || !text) continue;
    box.title = *title;
    box.text = *text;
    // A box may carry every button and hide those it does not use.
    for (int id : kButtonIds) {
      // kButtonIds is in ascending id order, which gives buttons its ascending order.
      HWND button = GetDlgItem(hwnd, id);
      if (button != nullptr && IsWindowVisible(button)) box.buttons.push_back(id);
    }
    box.hasIcon = ShowsIcon(hwnd);
    return box;
  }
  return std::nullopt;
}

std::optional<MessageBoxView> WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
  std::optional<MessageBoxView> box;
  // Each attempt's result is stored in box, so after a time-out box holds the last failed find,
  // nullopt.
  WaitUntil([&] { return (box = FindMessageBox(processId)).has_value(); }, timeoutMs);
  return box;
}

bool Answer(const MessageBoxView& box, int buttonId) {
  HWND button = GetDlgItem(box.hwnd, buttonId);
  if (button == nullptr || !PostClick(button)) return false;
  // The wait uses WaitUntil's default time-out.
  return WaitUntil([&] { return !IsWindow(box.hwnd) || !IsWindowVisible(box.hwnd); });
}

}  // namespace spidemo::e2e
