/*
 * Builds the Win32 object names for a channel: a session-local directory name and its lock from
 * the environment, and, per process, a section and two event names beneath the directory.
 */
#include "sim/channel/control_channel.h"

#include <windows.h>

#include <vector>

#include "sim/channel/control_protocol.h"
#include "sim/environment/environment.h"

namespace lyntosim {

namespace {

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

std::optional<ChannelNames> ChannelNamesFromEnvironment() {
  const auto base = ChannelBaseName(ReadEnvironment(kChannelVariable));
  if (!base) return std::nullopt;
  const std::wstring name = L"Local\\" + Widen(*base);
  // ':' cannot occur in a suffix, so no channel's names meet another's.
  return ChannelNames{name, name + L":lock"};
}

// For process 1234 this gives the directory name plus ":1234", then ":1234:request" and
// ":1234:reply".
HolderNames ChannelNames::Holder(std::uint32_t processId) const {
  const std::wstring name = directory + L":" + std::to_wstring(processId);
  return HolderNames{name, name + L":request", name + L":reply"};
}

}  // namespace lyntosim
