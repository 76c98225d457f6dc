// The flash's settings from the environment.
#include "sim/environment/flash_settings.h"

#include <gtest/gtest.h>

namespace lyntosim {
namespace {

// Unset, empty or "typical" in any case gives the typical basis at factor 1, and "max" gives the
// maximum basis. "instant" gives factor 0. A plain decimal above 0 and up to 10000 becomes the
// factor. Signs, exponents, spaces, words and 10000.5 are refused.
TEST(FlashSettings, TimeScale) {
  struct Case {
    std::optional<std::string_view> value;
    bool accepted;
    FlashTimeBasis basis = FlashTimeBasis::kTypical;
    double factor = 1.0;
  };
  const Case cases[] = {
      {std::nullopt, true},
      {"", true},
      {"typical", true},
      {"Typical", true},
      {"max", true, FlashTimeBasis::kMaximum},
      {"MAX", true, FlashTimeBasis::kMaximum},
      {"instant", true, FlashTimeBasis::kTypical, 0},
      {"10", true, FlashTimeBasis::kTypical, 10},
      {"0.5", true, FlashTimeBasis::kTypical, 0.5},
      {".25", true, FlashTimeBasis::kTypical, 0.25},
      {"10000", true, FlashTimeBasis::kTypical, 10000},
      {"0", false},
      {"0.0", false},
      {"10000.5", false},
      {"-1", false},
      {"+2", false},
      {"1e2", false},
      {"2x", false},
      {".", false},
      {"1.2.3", false},
      {" 2", false},
      {"inf", false},
      {"nan", false},
      {"fast", false},
      {"typ", false},
  };
  for (const Case& c : cases) {
    // The image file is left unset so that only the time value shapes the result.
    const FlashSettings settings = ParseFlashSettings(c.value, std::nullopt);
    const std::string name(c.value.value_or("(unset)"));
    EXPECT_EQ(settings.error.empty(), c.accepted) << name;
    // A refused value carries no time worth checking.
    if (!c.accepted) continue;
    EXPECT_EQ(settings.time.basis, c.basis) << name;
    EXPECT_EQ(settings.time.factor, c.factor) << name;
  }
}

// The error must be a single line naming the variable, the quoted value and the accepted forms.
TEST(FlashSettings, RefusedTimeIsOneLineNamingWhatIsValid) {
  const std::string message = ParseFlashSettings("fast", std::nullopt).error;
  for (const char* part :
       {"LYNTOX_SIM_FLASH_TIME", "\"fast\"", "typical", "max", "instant", "10000"}) {
    EXPECT_NE(message.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

// An empty image path counts as unset; any other path is kept unchanged.
TEST(FlashSettings, ImageFileIsTakenAsItIs) {
  EXPECT_FALSE(ParseFlashSettings(std::nullopt, std::nullopt).imageFile);
  EXPECT_FALSE(ParseFlashSettings(std::nullopt, u"").imageFile);
  EXPECT_EQ(ParseFlashSettings(std::nullopt, u"C:\\f\\\u95EA.bin").imageFile, u"C:\\f\\\u95EA.bin");
}

}  // namespace
}  // namespace lyntosim
