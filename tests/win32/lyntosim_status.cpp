/*
 * Reads the "key: value" lines lyntosim prints into a SimStatus. Every field is looked up by its
 * own search of the whole output, and a single missing or malformed field makes the whole result
 * nullopt.
 */
#include "tests/win32/lyntosim_status.h"

#include <cstdio>

namespace spidemo::e2e {

namespace {

// The value of the "key: value" line, without the line end.
std::optional<std::string> Field(std::string_view output, std::string_view key) {
  const std::string prefix = std::string(key) + ": ";
  std::size_t at = 0;
  while (at < output.size()) {
    // Lines split at '\n', and a trailing '\r' is dropped so CRLF output matches too; the first
    // matching line wins, and "open: yes\r\n" with key "open" gives "yes".
    const std::size_t end = output.find('\n', at);
    std::string_view line =
        output.substr(at, end == std::string_view::npos ? output.npos : end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, prefix.size()) == prefix) return std::string(line.substr(prefix.size()));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return std::nullopt;
}

std::optional<bool> YesNo(std::string_view output, std::string_view key) {
  const auto value = Field(output, key);
  // Anything but exactly "yes" or "no", including a missing line, gives nullopt.
  if (value == "yes") return true;
  if (value == "no") return false;
  return std::nullopt;
}

}  // namespace

std::optional<SimStatus> ParseSimStatus(std::string_view output) {
  SimStatus status;
  const auto plugged = YesNo(output, "plugged");
  const auto open = YesNo(output, "open");
  const auto target = Field(output, "target");
  const auto bitOrder = Field(output, "bit order");
  const auto transfers = Field(output, "transfers");
  const auto notify = Field(output, "notify routine");
  if (!plugged || !open || !target || !bitOrder || !transfers || !notify) return std::nullopt;
  status.plugged = *plugged;
  status.open = *open;
  status.target = *target;
  if (*bitOrder != "MSB first" && *bitOrder != "LSB first") return std::nullopt;
  status.msbFirst = *bitOrder == "MSB first";
  unsigned long count = 0, bytes = 0, pending = 0, delivered = 0;
  // "3 (48 bytes)" gives count 3 and bytes 48; both numbers must parse.
  if (std::sscanf(transfers->c_str(), "%lu (%lu bytes)", &count, &bytes) != 2) return std::nullopt;
  char registered[16] = {};
  // %15[a-z] takes at most 15 lowercase letters, leaving room for the null; "registered, 2 events
  // pending, 5 delivered" gives pending 2 and delivered 5. Any word other than "registered" means
  // not registered.
  if (std::sscanf(notify->c_str(), "%15[a-z], %lu events pending, %lu delivered", registered,
                  &pending, &delivered) != 3) {
    return std::nullopt;
  }
  status.transfers = static_cast<std::uint32_t>(count);
  status.bytesMoved = static_cast<std::uint32_t>(bytes);
  status.notifyRegistered = std::string_view(registered) == "registered";
  status.eventsPending = static_cast<std::uint32_t>(pending);
  status.eventsDelivered = static_cast<std::uint32_t>(delivered);
  return status;
}

}  // namespace spidemo::e2e
