/*
 * Turns the flash time and image values into FlashSettings, and turns a time scale back into text.
 * ParseFlashSettings accepts one of three words in any ASCII case, or a plain decimal factor in
 * range. Anything else leaves the default time and records a one-line error. FlashTimeName is the
 * reverse direction, used for display.
 */
#include "sim/environment/flash_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace lyntosim {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return out;
}

// A plain decimal number: digits with at most one '.', no sign, no exponent.
std::optional<double> ParseFactor(std::string_view text) {
  // Rejects "", ".", "-1", "1e3" and "1.2.3" before parsing, so from_chars never sees a sign or an
  // exponent.
  const bool plain =
      !text.empty() &&
      std::ranges::all_of(
          text, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }) &&
      std::ranges::count(text, '.') <= 1 && text != ".";
  if (!plain) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // A number too large for a double gives an error code here, and the text is refused.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

FlashSettings ParseFlashSettings(std::optional<std::string_view> time,
                                 std::optional<std::u16string_view> imageFile) {
  FlashSettings settings;
  // An empty image path counts as unset.
  if (imageFile && !imageFile->empty()) settings.imageFile = std::u16string(*imageFile);
  if (!time || time->empty()) return settings;
  const std::string word = Lower(*time);
  if (word == "typical") return settings;
  if (word == "max") {
    settings.time.basis = FlashTimeBasis::kMaximum;
    return settings;
  }
  if (word == "instant") {
    settings.time.factor = 0;
    return settings;
  }
  // "0" parses but fails the check for a value above 0, so "instant" is the only way to get factor
  // 0.
  const auto factor = ParseFactor(*time);
  if (factor && *factor > 0 && *factor <= kMaxFlashTimeFactor) {
    settings.time.factor = *factor;
    return settings;
  }
  // On refusal, time keeps its defaults and imageFile stays as set above; only error marks the
  // problem.
  settings.error = std::string("LYNTOX.DLL (simulated adapter): ") + kFlashTimeVariable + "=\"" +
                   std::string(*time) +
                   "\" is not valid; use typical (the default), max, instant, or a factor on "
                   "the typical times above 0 and at most 10000 (e.g. 0.1). The adapter will "
                   "not open.";
  return settings;
}

std::string FlashTimeName(const FlashTimeScale& scale) {
  if (scale.factor == 0) return "instant";
  const std::string basis = scale.basis == FlashTimeBasis::kMaximum ? "max" : "typical";
  // A factor of exactly 1 prints the basis alone: "max", or "typical" for an explicit "1".
  if (scale.factor == 1.0) return basis;
  char text[32];
  // %g keeps up to six significant digits: factor 0.1 gives "x0.1 of typical" and 10000 gives
  // "x10000 of typical".
  std::snprintf(text, sizeof text, "%g", scale.factor);
  return std::string("x") + text + " of " + basis;
}

}  // namespace lyntosim
