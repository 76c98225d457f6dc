// The library's end of the control channel: a thread that answers lyntosim.
#pragma once

#include "sim/control_channel.h"
#include "sim/sim_library.h"

namespace lyntosim {

// Starts the thread, which runs until the process ends; library must live as
// long. Only one process in the session can own a channel name: while
// another one holds it, the thread retries every quarter of a second, so
// this process becomes controllable once the other lets the name go.
void StartControlServer(SimLibrary& library, const ChannelNames& names);

}  // namespace lyntosim
