// Reading the stand-in's settings from the process's environment: the one
// place that does, for the library and the tool alike.
#pragma once

#include <optional>
#include <string>

#include "sim/environment/sim_config.h"
#include "sim/environment/trace_settings.h"

namespace lyntosim {

// An environment variable's value, ASCII only (other characters become '?');
// nullopt when unset.
std::optional<std::string> ReadEnvironment(const char* name);

// The same as UTF-16, every character kept: for values that are paths.
std::optional<std::u16string> ReadWideEnvironment(const char* name);

// LYNTOX_SIM_TRACE (any text, as a path) and LYNTOX_SIM_TRACE_SCK_HZ.
TraceSettings TraceSettingsFromEnvironment();

// LYNTOX_SIM_FLASH_TIME and LYNTOX_SIM_FLASH_IMAGE (any text, as a path).
FlashSettings FlashSettingsFromEnvironment();

// Every setting the library reads when it is first used (see sim_config.h).
SimConfig ConfigFromEnvironment();

}  // namespace lyntosim
