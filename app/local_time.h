// A moment of the wall clock in local time, to the millisecond, as the
// transfer log shows it.
#pragma once

namespace spidemo {

struct LocalTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

LocalTime LocalTimeNow();

}  // namespace spidemo
