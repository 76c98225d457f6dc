// Which adapter the program works with and whether it is open.
#pragma once

#include <cstdint>

namespace spidemo {

struct DeviceState {
  std::int32_t iDevIndex = 0;  // adapter number passed to every library call
  bool bDevOpen = false;       // true while the adapter is taken to be open
};

}  // namespace spidemo
