// How the simulated flash is set up from the environment of the program that
// loads the library:
//   LYNTOX_SIM_FLASH_TIME   how long program, erase and status writes keep the
//                           part busy: typical (default), max, instant (never
//                           busy), or a positive factor on the typical times
//                           (e.g. 0.1 or 10; above 0, at most 10000)
//   LYNTOX_SIM_FLASH_IMAGE  file that holds the part's contents from start to
//                           end: loaded at start, every completed program and
//                           erase written through to it
// A refused time setting leaves the bus without a flash: the adapter will not
// open, rather than run at a pace the user did not ask for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyntosim {

inline constexpr char kFlashTimeVariable[] = "LYNTOX_SIM_FLASH_TIME";
inline constexpr char kFlashImageVariable[] = "LYNTOX_SIM_FLASH_IMAGE";

inline constexpr double kMaxFlashTimeFactor = 10000.0;

enum class FlashTimeBasis { kTypical, kMaximum };

struct FlashTimeScale {
  FlashTimeBasis basis = FlashTimeBasis::kTypical;
  double factor = 1.0;  // 0: instant, nothing is ever busy
};

struct FlashSettings {
  FlashTimeScale time;
  std::optional<std::u16string> imageFile;
  std::string error;  // the time setting was refused: one line for the debug output
};

// Builds the settings from the two variables' values (nullopt when unset; an
// empty value counts as unset). Words ignore ASCII case.
FlashSettings ParseFlashSettings(std::optional<std::string_view> time,
                                 std::optional<std::u16string_view> imageFile);

// "typical", "max", "instant" or "x<factor> of typical".
std::string FlashTimeName(const FlashTimeScale& scale);

}  // namespace lyntosim
