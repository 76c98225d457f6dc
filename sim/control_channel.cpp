/*
 * Builds the Win32 object names of a control channel and reads environment variables as ASCII. The
 * channel variable's value goes through ChannelBaseName and gets the session-local "Local\\"
 * prefix. The directory section, the lock mutex and each holder's section and two events all come
 * from that one name. So a client and every holder arrive at the same names without talking to
 * each other.
 */
#include "sim/control_channel.h"

#include <windows.h>

#include <vector>

#include "sim/control_protocol.h"

namespace lyntosim {

namespace {

// Each char becomes one wchar_t unchanged, so bytes above 0x7F are not decoded.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

std::optional<std::string> ReadEnvironment(const char* name) {
  const std::wstring wideName = Widen(name);
  const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), buffer.data(), needed);
  // A successful second call returns the length without the terminator, so it must be below needed
  // (for "abc": needed 4, length 3). A larger result means the value grew between the two calls,
  // and it is treated as unset.
  if (length == 0 || length >= needed) return std::nullopt;
  std::string value;
  value.reserve(length);
  for (DWORD i = 0; i < length; ++i) {
    value += buffer[i] < 0x80 ? static_cast<char>(buffer[i]) : '?';
  }
  return value;
}

std::optional<ChannelNames> ChannelNamesFromEnvironment() {
  const auto base = ChannelBaseName(ReadEnvironment(kChannelVariable));
  if (!base) return std::nullopt;
  const std::wstring name = L"Local\\" + Widen(*base);
  // ':' cannot occur in a suffix, so no channel's names meet another's.
  return ChannelNames{name, name + L":lock"};
}

HolderNames ChannelNames::Holder(std::uint32_t processId) const {
  // For directory "Local\\<base>" and process 1234 this gives "Local\\<base>:1234", then
  // ":1234:request" and ":1234:reply" on the same stem.
  const std::wstring name = directory + L":" + std::to_wstring(processId);
  return HolderNames{name, name + L":request", name + L":reply"};
}

}  // namespace lyntosim
