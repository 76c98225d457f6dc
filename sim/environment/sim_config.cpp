/*
 * Parses the target and plugged values into a SimConfig and gathers every configuration problem as
 * lines for display. Refusals lists them in a fixed order: trace error, flash error, plugged
 * warnings, then target error. TargetName gives the text the settings check prints.
 */
#include "sim/environment/sim_config.h"

#include <algorithm>
#include <cctype>

namespace lyntosim {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // std::ranges::equal also compares lengths, so "flashx" does not match "flash".
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

SimConfig ParseConfig(std::optional<std::string_view> target,
                      std::optional<std::string_view> plugged) {
  SimConfig config;
  // An unset or empty target leaves config.target at SimConfig's default.
  if (target && !target->empty()) {
    if (EqualsIgnoringCase(*target, "flash")) {
      config.target = TargetKind::kFlash;
    } else if (EqualsIgnoringCase(*target, "loopback")) {
      config.target = TargetKind::kLoopback;
    } else {
      // An unknown target selects kNone and records an error, so the adapter has no target rather
      // than a guessed one.
      config.target = TargetKind::kNone;
      config.targetError = std::string("LYNTOX.DLL (simulated adapter): ") + kTargetVariable +
                           "=\"" + std::string(*target) +
                           "\" is not a known target; accepted values are flash (the default) "
                           "and loopback. The adapter will not open.";
    }
  }
  if (plugged && !plugged->empty()) {
    // Only an exact "0" unplugs. "1" keeps the default, while anything else, such as " 1" or
    // "true", adds a warning and also keeps the default.
    if (*plugged == "0") {
      config.plugged = false;
    } else if (*plugged != "1") {
      config.warnings.push_back(std::string("LYNTOX.DLL (simulated adapter): ") + kPluggedVariable +
                                "=\"" + std::string(*plugged) +
                                "\" is neither 0 nor 1; starting plugged in.");
    }
  }
  return config;
}

std::vector<std::string> Refusals(const SimConfig& config) {
  std::vector<std::string> lines;
  if (!config.trace.error.empty()) lines.push_back(config.trace.error);
  if (!config.flash.error.empty()) lines.push_back(config.flash.error);
  // Warnings come between the flash error and the target error.
  lines.insert(lines.end(), config.warnings.begin(), config.warnings.end());
  if (!config.targetError.empty()) lines.push_back(config.targetError);
  return lines;
}

std::string_view TargetName(TargetKind kind) {
  switch (kind) {
    case TargetKind::kFlash:
      return "flash";
    case TargetKind::kLoopback:
      return "loopback";
    case TargetKind::kNone:
      break;
  }
  // kNone, and any value outside the enum, gives "none".
  return "none";
}

}  // namespace lyntosim
