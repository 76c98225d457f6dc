/*
 * Puts text on the clipboard as CF_UNICODETEXT and has another process's edit box paste it.
 * Because the paste only runs later, it then polls the box's text length to learn when the paste
 * has arrived.
 */
#include "tests/win32/clipboard_paste.h"

#include <cstring>

#include "tests/win32/remote_window.h"
#include "tests/win32/wait_until.h"

namespace spidemo::e2e {

namespace {

bool PutOnClipboard(std::wstring_view text) {
  // Room for the text plus its null: three characters take 8 bytes.
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return false;
  auto* target = static_cast<wchar_t*>(GlobalLock(memory));
  std::memcpy(target, text.data(), text.size() * sizeof(wchar_t));
  target[text.size()] = L'\0';
  GlobalUnlock(memory);
  // Another program may hold the clipboard for a moment.
  if (!WaitUntil([] { return OpenClipboard(nullptr) != 0; }, 5000)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  // After a successful SetClipboardData the system owns the memory; only on failure is it freed
  // here.
  const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!placed) GlobalFree(memory);
  return placed;
}

}  // namespace

bool PasteInto(HWND edit, std::wstring_view text, DWORD timeoutMs) {
  if (!PutOnClipboard(text)) return false;
  DWORD_PTR ignored = 0;
  // Select everything so the paste replaces it, as Ctrl+A then Ctrl+V would.
  if (!SendMessageTimeoutW(edit, EM_SETSEL, 0, -1, SMTO_NORMAL, kSendTimeoutMs, &ignored) ||
      !PostMessageW(edit, WM_PASTE, 0, 0)) {
    return false;
  }
  return WaitUntil(
      [&] {
        DWORD_PTR length = 0;
        return SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kSendTimeoutMs,
                                   &length) &&
               length == text.size();
      },
      timeoutMs);
}

}  // namespace spidemo::e2e
