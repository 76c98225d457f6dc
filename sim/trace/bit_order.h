// Which bit of a byte goes over the wire first. The model's wire applies it
// and the trace records it, so it sits here, below both.
#pragma once

namespace lyntosim {

enum class BitOrder { kMsbFirst, kLsbFirst };

}  // namespace lyntosim
