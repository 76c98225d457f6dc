#include "app/local_time.h"

#include <chrono>
#include <ctime>

namespace spidemo {

namespace {

std::tm ToLocal(std::time_t seconds) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  return local;
}

}  // namespace

LocalTime LocalTimeNow() {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
  const auto seconds = static_cast<std::time_t>(sinceEpoch.count() / 1000);
  const auto ms = static_cast<int>(sinceEpoch.count() % 1000);
  // The conversion to local time is the costly part; within one second it
  // gives the same answer, and a transfer can follow the last within one.
  thread_local std::time_t convertedSecond = -1;
  thread_local std::tm converted{};
  if (seconds != convertedSecond) {
    converted = ToLocal(seconds);
    convertedSecond = seconds;
  }
  return {converted.tm_year + 1900, converted.tm_mon + 1, converted.tm_mday,      converted.tm_hour,
          converted.tm_min,         converted.tm_sec,     ms < 0 ? ms + 1000 : ms};
}

}  // namespace spidemo
