// How the simulated adapter's wire trace is set up from the environment of
// the program that loads the library:
//   LYNTOX_SIM_TRACE         file to record every transfer to, from the first
//                            use of the library on
//   LYNTOX_SIM_TRACE_SCK_HZ  the nominal SCK rate the trace's timing shows,
//                            in hertz (default 2000000)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lyntosim {

inline constexpr char kTraceVariable[] = "LYNTOX_SIM_TRACE";
inline constexpr char kTraceSckVariable[] = "LYNTOX_SIM_TRACE_SCK_HZ";

inline constexpr std::uint32_t kDefaultSckHz = 2'000'000;
inline constexpr std::uint32_t kMinSckHz = 1'000;
inline constexpr std::uint32_t kMaxSckHz = 50'000'000;

struct TraceSettings {
  std::optional<std::u16string> file;  // record from the start
  // 0 when the rate variable held a value we refuse: then no trace is written
  // at all, rather than one whose timing the user did not ask for.
  std::uint32_t sckHz = kDefaultSckHz;
  std::string error;  // why sckHz is 0, one line for the debug output
};

// Builds the settings from the two variables' values (nullopt when unset; an
// empty value counts as unset).
TraceSettings ParseTraceSettings(std::optional<std::u16string_view> file,
                                 std::optional<std::string_view> sckHz);

}  // namespace lyntosim
