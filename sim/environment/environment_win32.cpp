#include "sim/environment/environment_win32.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace lyntosim {

namespace {

std::wstring Widen(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

std::optional<std::wstring> ReadValue(const char* name) {
  const std::wstring wideName = Widen(name);
  const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), buffer.data(), needed);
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
  return std::u16string(wide->begin(), wide->end());
}

TraceSettings TraceSettingsFromEnvironment() {
  const auto file = ReadWideEnvironment(kTraceVariable);
  const auto sckHz = ReadEnvironment(kTraceSckVariable);
  return ParseTraceSettings(file ? std::optional<std::u16string_view>(*file) : std::nullopt,
                            sckHz ? std::optional<std::string_view>(*sckHz) : std::nullopt);
}

FlashSettings FlashSettingsFromEnvironment() {
  const auto time = ReadEnvironment(kFlashTimeVariable);
  const auto image = ReadWideEnvironment(kFlashImageVariable);
  return ParseFlashSettings(time ? std::optional<std::string_view>(*time) : std::nullopt,
                            image ? std::optional<std::u16string_view>(*image) : std::nullopt);
}

SimConfig ConfigFromEnvironment() {
  SimConfig config =
      ParseConfig(ReadEnvironment(kTargetVariable), ReadEnvironment(kPluggedVariable));
  config.trace = TraceSettingsFromEnvironment();
  config.flash = FlashSettingsFromEnvironment();
  return config;
}

}  // namespace lyntosim
