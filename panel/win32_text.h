// Between the logic's UTF-16 strings and Win32's wide strings (also UTF-16),
// and the texts of the resource file.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace spidemo {

inline std::wstring ToWide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

inline std::u16string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, buffer.data(), length + 1);
  buffer.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return std::u16string(buffer.begin(), buffer.end());
}

// A text of the program's string table; empty when it has none (a test
// program without the resources).
inline std::u16string ResourceText(UINT id) {
  wchar_t buffer[512];
  const int length = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 512);
  return std::u16string(buffer, buffer + (length > 0 ? length : 0));
}

}  // namespace spidemo
