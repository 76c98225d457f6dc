/*
 * Turns the raw values of the two trace variables into TraceSettings: an empty value counts as
 * unset, and a bad rate sets sckHz to 0 with a one-line error for the debug output.
 */
#include "sim/environment/trace_settings.h"

#include <charconv>

namespace lyntosim {

TraceSettings ParseTraceSettings(std::optional<std::u16string_view> file,
                                 std::optional<std::string_view> sckHz) {
  TraceSettings settings;
  if (file && !file->empty()) settings.file = std::u16string(*file);
  if (sckHz && !sckHz->empty()) {
    std::uint32_t value = 0;
    const char* end = sckHz->data() + sckHz->size();
    const auto [ptr, ec] = std::from_chars(sckHz->data(), end, value);
    // from_chars must use up the whole text, so "2000000hz", a leading space or an overflowing
    // number is refused.
    if (ec == std::errc() && ptr == end && value >= kMinSckHz && value <= kMaxSckHz) {
      settings.sckHz = value;
    } else {
      settings.sckHz = 0;
      settings.error = std::string("LYNTOX.DLL (simulated adapter): ") + kTraceSckVariable + "=\"" +
                       std::string(*sckHz) + "\" is not a whole number of hertz from " +
                       std::to_string(kMinSckHz) + " to " + std::to_string(kMaxSckHz) +
                       " (e.g. 2000000); no trace will be written.";
    }
  }
  return settings;
}

}  // namespace lyntosim
