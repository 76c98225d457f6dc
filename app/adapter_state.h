// Which adapter the program works with and whether it is open.
#pragma once

#include <cstdint>

namespace spidemo {

struct AdapterState {
  std::int32_t index = 0;  // adapter number passed to every library call
  bool isOpen = false;     // true while the adapter is taken to be open
};

}  // namespace spidemo
