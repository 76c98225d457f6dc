// The library's end of the control channel: a thread that answers lyntosim.
#pragma once

#include "sim/channel/control_channel.h"
#include "sim/model/sim_library.h"

namespace lyntosim {

// Joins the channel, as one of the programs holding the library there, and
// starts the thread that answers lyntosim; library must live until the
// process ends, as the thread does. A program joining a channel that others
// hold already takes over the adapter's plug state from them: it is one
// adapter. When the channel cannot be joined at once (lyntosim is busy with
// it, or a foreign object has its name), the thread keeps trying every
// quarter of a second. Never throws.
void StartControlServer(SimLibrary& library, const ChannelNames& names);

}  // namespace lyntosim
