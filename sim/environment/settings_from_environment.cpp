/*
 * Assembles the full SimConfig from the environment. ParseConfig handles the target and plugged
 * values, then the trace and flash settings are filled in. Path values are read with
 * ReadWideEnvironment so non-ASCII characters survive; the other values are read as ASCII.
 */
#include "sim/environment/environment.h"

namespace lyntosim {

TraceSettings TraceSettingsFromEnvironment() {
  const auto file = ReadWideEnvironment(kTraceVariable);
  const auto sckHz = ReadEnvironment(kTraceSckVariable);
  // The views point into file and sckHz, which outlive the call.
  return ParseTraceSettings(file ? std::optional<std::u16string_view>(*file) : std::nullopt,
                            sckHz ? std::optional<std::string_view>(*sckHz) : std::nullopt);
}

FlashSettings FlashSettingsFromEnvironment() {
  const auto time = ReadEnvironment(kFlashTimeVariable);
  const auto image = ReadWideEnvironment(kFlashImageVariable);
  return ParseFlashSettings(time ? std::optional<std::string_view>(*time) : std::nullopt,
                            image ? std::optional<std::u16string_view>(*image) : std::nullopt);
}

SimConfig ConfigFromEnvironment() {
  SimConfig config =
      ParseConfig(ReadEnvironment(kTargetVariable), ReadEnvironment(kPluggedVariable));
  // These replace whatever trace and flash values ParseConfig left in config.
  config.trace = TraceSettingsFromEnvironment();
  config.flash = FlashSettingsFromEnvironment();
  return config;
}

}  // namespace lyntosim
