// Win32 side of the control channel shared by the library and lyntosim:
// the names of the section, events and mutex, and reading settings from the
// environment.
#pragma once

#include <optional>
#include <string>

namespace lyntosim {

// An environment variable's value, ASCII only (other characters become '?');
// nullopt when unset.
std::optional<std::string> ReadEnvironment(const char* name);

struct ChannelNames {
  std::wstring section;
  std::wstring requestEvent;
  std::wstring replyEvent;
  std::wstring lock;
};

// The names for this process's LYNTOX_SIM_CHANNEL; nullopt when its value is
// not a valid channel name.
std::optional<ChannelNames> ChannelNamesFromEnvironment();

}  // namespace lyntosim
