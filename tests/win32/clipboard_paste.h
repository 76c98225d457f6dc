// Pasting through the clipboard, as Ctrl+V does: the only way to hand a
// megabyte of text to another process's edit box under wine, where a
// WM_SETTEXT of that size brings the receiving program down.
#pragma once

#include <windows.h>

#include <string_view>

namespace spidemo::e2e {

// Replaces the edit box's whole text with text by a paste, and waits until
// the box holds all of it. False on failure or time-out.
bool PasteInto(HWND edit, std::wstring_view text, DWORD timeoutMs);

}  // namespace spidemo::e2e
