// Reading the stand-in's settings from the process's environment: the one
// place that does, for the library, the tool and the scripts' settings check
// alike. Which variables make up the settings is decided here, portably
// (settings_from_environment.cpp); only reading one variable differs by
// platform (environment_win32.cpp, environment_posix.cpp).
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
// A setting added here is checked by the scripts too (check_settings_main.cpp).
SimConfig ConfigFromEnvironment();

}  // namespace lyntosim
