// Win32 side of the control channel shared by the library and lyntosim:
// the names of the sections, events and mutex (see control_protocol.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lyntosim {

// One holder's block and events.
struct HolderNames {
  std::wstring section;
  std::wstring requestEvent;
  std::wstring replyEvent;
};

struct ChannelNames {
  std::wstring directory;
  std::wstring lock;

  HolderNames Holder(std::uint32_t processId) const;
};

// The names for this process's LYNTOX_SIM_CHANNEL; nullopt when its value is
// not a valid channel name.
std::optional<ChannelNames> ChannelNamesFromEnvironment();

}  // namespace lyntosim
