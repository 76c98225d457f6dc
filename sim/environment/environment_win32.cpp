/*
 * Reads environment variables through the wide Win32 API. ReadValue fetches the raw UTF-16 value.
 * ReadEnvironment reduces it to ASCII with '?' for every other unit, while ReadWideEnvironment
 * keeps every unit.
 */
#include <windows.h>

#include <cstring>
#include <vector>

#include "sim/environment/environment.h"

namespace lyntosim {

namespace {

std::wstring Widen(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

std::optional<std::wstring> ReadValue(const char* name) {
  const std::wstring wideName = Widen(name);
  const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), buffer.data(), needed);
  // The second call must return a length below needed; otherwise the value changed between the
  // calls and is treated as unset.
  if (length == 0 || length >= needed) return std::nullopt;
  return std::wstring(buffer.data(), length);
}

}  // namespace

std::optional<std::string> ReadEnvironment(const char* name) {
  const auto wide = ReadValue(name);
  if (!wide) return std::nullopt;
  std::string value;
  value.reserve(wide->size());
  for (const wchar_t c : *wide) value += c < 0x80 ? static_cast<char>(c) : '?';
  return value;
}

std::optional<std::u16string> ReadWideEnvironment(const char* name) {
  const auto wide = ReadValue(name);
  if (!wide) return std::nullopt;
  // wchar_t is 16 bits on Windows, so each unit is copied unchanged into char16_t.
  return std::u16string(wide->begin(), wide->end());
}

}  // namespace lyntosim
