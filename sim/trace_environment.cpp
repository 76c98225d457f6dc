/*
 * Builds the trace settings from two environment variables. The file path is read as UTF-16, so
 * any character survives, and the SCK rate is read through ReadEnvironment. Either variable may be
 * absent, and ParseTraceSettings decides what the pair means.
 */
#include "sim/trace_environment.h"

#include <windows.h>

#include <vector>

#include "sim/control_channel.h"

namespace lyntosim {

namespace {

// The variable's value as UTF-16, unlike ReadEnvironment: a path may hold
// any character.
std::optional<std::u16string> ReadWideEnvironment(const wchar_t* name) {
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetEnvironmentVariableW(name, buffer.data(), needed);
  // A value that is set but empty yields length 0 and is treated as unset.
  if (length == 0 || length >= needed) return std::nullopt;
  return std::u16string(buffer.begin(), buffer.begin() + length);
}

}  // namespace

TraceSettings TraceSettingsFromEnvironment() {
  const auto file = ReadWideEnvironment(L"LYNTOX_SIM_TRACE");
  const auto sckHz = ReadEnvironment(kTraceSckVariable);
  return ParseTraceSettings(file ? std::optional<std::u16string_view>(*file) : std::nullopt,
                            sckHz ? std::optional<std::string_view>(*sckHz) : std::nullopt);
}

}  // namespace lyntosim
