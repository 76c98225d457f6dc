// Win32 side of the trace settings: reading them from the environment.
#pragma once

#include "sim/trace_settings.h"

namespace lyntosim {

// LYNTOX_SIM_TRACE (any text, as a path) and LYNTOX_SIM_TRACE_SCK_HZ.
TraceSettings TraceSettingsFromEnvironment();

}  // namespace lyntosim
