// The simulator's settings, read once from the environment when the library
// is first used:
//   LYNTOX_SIM_TARGET   flash (default) or loopback; any other value leaves
//                       the bus without a target and the adapter refuses to open
//   LYNTOX_SIM_PLUGGED  0 starts the adapter unplugged; 1 or unset, plugged
//   LYNTOX_SIM_CHANNEL  the control channel lyntosim reaches the library by
//                       (see sim/channel/control_protocol.h)
// and the trace's and the flash's own (trace_settings.h, flash_settings.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/environment/flash_settings.h"
#include "sim/environment/trace_settings.h"

namespace lyntosim {

inline constexpr char kTargetVariable[] = "LYNTOX_SIM_TARGET";
inline constexpr char kPluggedVariable[] = "LYNTOX_SIM_PLUGGED";
inline constexpr char kChannelVariable[] = "LYNTOX_SIM_CHANNEL";

enum class TargetKind : std::uint32_t {
  kFlash = 0,
  kLoopback = 1,
  kNone = 2,  // the target variable held a value we do not know
};

struct SimConfig {
  TargetKind target = TargetKind::kFlash;
  bool plugged = true;
  std::string targetError;            // why target is kNone, for the debug output
  std::vector<std::string> warnings;  // settings ignored, for the debug output
  TraceSettings trace;                // see trace_settings.h; set apart from ParseConfig
  FlashSettings flash;                // see flash_settings.h; set apart from ParseConfig
};

// Every setting that was refused or ignored, one line each naming the variable,
// its value and what is valid: what the library writes to the debug output,
// and what the scripts refuse to start with. A new setting's parse code
// reports a bad value in warnings (or in a field of its own listed here).
std::vector<std::string> Refusals(const SimConfig& config);

// Builds the settings from the two variables' values (nullopt when unset).
// Target names ignore ASCII case; an empty value counts as unset.
SimConfig ParseConfig(std::optional<std::string_view> target,
                      std::optional<std::string_view> plugged);

// "flash", "loopback" or "none".
std::string_view TargetName(TargetKind kind);

}  // namespace lyntosim
