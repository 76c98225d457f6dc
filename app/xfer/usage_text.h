// What spixfer --help prints.
#pragma once

#include <string_view>

namespace spixfer {

extern const std::string_view kUsageText;

}  // namespace spixfer
