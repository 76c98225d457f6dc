// The message shown at start-up when the device library is unusable.
#pragma once

#include <string>

#include "device/library_binding.h"

namespace spidemo {

// Empty when the library is loaded.
std::u16string LibraryFailureMessage(const LibraryBinding& binding);

}  // namespace spidemo
