// Win32 side of the control channel shared by the library and lyntosim:
// the names of the sections, events and mutex (see control_protocol.h), and
// reading settings from the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lyntosim {

// An environment variable's value, ASCII only (other characters become '?');
// nullopt when unset.
std::optional<std::string> ReadEnvironment(const char* name);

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
