// The trace file of one program among several holding the library on a
// channel. They simulate one adapter but each records its own transfers, and
// two of them writing one file would garble it: so with several holders,
// `lyntosim trace FILE` gives each its own file, FILE with the holder's
// process id put before the extension ("trace.vcd" -> "trace.1234.vcd").
// The flash's image and dump files go the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/channel/control_protocol.h"

namespace lyntosim {

// What the process id adds to a path at most: '.' and ten digits.
inline constexpr std::uint32_t kHolderTraceSuffixLength = 11;
// The longest full path a trace request may name, so that each holder's
// own file still fits the request's field.
inline constexpr std::uint32_t kMaxTraceRequestPath = kMaxTracePath - kHolderTraceSuffixLength;

// path with ".<processId>" inserted before the file name's extension, or at
// the end when the name has none. A leading dot (".vcd") starts no extension,
// and neither does a dot in a folder's name.
std::u16string TracePathForHolder(std::u16string_view path, std::uint32_t processId);

// request as one holder among several gets it: a trace, image or dump file
// of its own (see FilePerHolder), anything else as it is.
ControlRequest RequestForHolder(const ControlRequest& request, std::uint32_t processId);

}  // namespace lyntosim
