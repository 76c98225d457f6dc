// --watch: plug and unplug events, each with its local time, until Ctrl+C
// or the --for time is up.
#pragma once

#include "app/xfer/command_line.h"
#include "console/console_stop_win32.h"
#include "console/console_streams_win32.h"
#include "device/lyntox.h"

namespace spixfer {

int Watch(const lyntox::Api& api, const Options& options, ConsoleStop& stop,
          ConsoleStreams& streams);

}  // namespace spixfer
