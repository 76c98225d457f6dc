// The trace's settings from the environment.
#include "sim/environment/trace_settings.h"

#include <gtest/gtest.h>

namespace lyntosim {
namespace {

// A set file is returned exactly as given, including a non-ASCII Windows path. An unset or empty
// file gives no file.
TEST(TraceSettings, FileIsTakenAsItIs) {
  EXPECT_FALSE(ParseTraceSettings(std::nullopt, std::nullopt).file);
  EXPECT_FALSE(ParseTraceSettings(u"", std::nullopt).file);
  EXPECT_EQ(ParseTraceSettings(u"C:\\t\\\u8F68\u8FF9.vcd", std::nullopt).file,
            u"C:\\t\\\u8F68\u8FF9.vcd");
}

TEST(TraceSettings, SckRate) {
  struct Case {
    std::optional<std::string_view> value;
    std::uint32_t sckHz;  // 0: refused
  };
  // An unset or empty rate gives 2000000. The accepted range is 1000 to 50000000 inclusive, so 999
  // and 50000001 fall just outside. Units, exponents, leading spaces, signs and values past 32
  // bits are refused.
  const Case cases[] = {{std::nullopt, 2'000'000},
                        {"", 2'000'000},
                        {"1000", 1000},
                        {"50000000", 50'000'000},
                        {"1000000", 1'000'000},
                        {"999", 0},
                        {"50000001", 0},
                        {"2MHz", 0},
                        {"2e6", 0},
                        {" 2000000", 0},
                        {"-1", 0},
                        {"99999999999", 0}};
  for (const Case& c : cases) {
    const TraceSettings settings = ParseTraceSettings(u"t.vcd", c.value);
    EXPECT_EQ(settings.sckHz, c.sckHz) << c.value.value_or("(unset)");
    // The error is empty exactly when the rate is accepted; a refused rate also sets sckHz to 0.
    EXPECT_EQ(settings.error.empty(), c.sckHz != 0);
  }
}

TEST(TraceSettings, RefusedRateIsOneLineNamingWhatIsValid) {
  const std::string message = ParseTraceSettings(std::nullopt, "fast").error;
  for (const char* part : {"LYNTOX_SIM_TRACE_SCK_HZ", "\"fast\"", "1000", "50000000"}) {
    EXPECT_NE(message.find(part), std::string::npos) << part;
  }
  // The message must be a single line, so it contains no newline.
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace lyntosim
