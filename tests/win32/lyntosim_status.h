// What `lyntosim status` (and every other lyntosim command) prints about the
// simulated adapter inside the program, read back into numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spidemo::e2e {

struct SimStatus {
  bool plugged = false;
  bool open = false;
  std::string target;
  bool msbFirst = true;
  std::uint32_t transfers = 0;   // successful LYNTO_StreamSPI4 calls
  std::uint32_t bytesMoved = 0;  // bytes those calls moved
  bool notifyRegistered = false;
  std::uint32_t eventsPending = 0;
  std::uint32_t eventsDelivered = 0;
};

// nullopt when a line is missing or malformed.
std::optional<SimStatus> ParseSimStatus(std::string_view output);

}  // namespace spidemo::e2e
