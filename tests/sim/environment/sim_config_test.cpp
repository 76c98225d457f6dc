// Settings from the environment.
#include "sim/environment/sim_config.h"

#include <gtest/gtest.h>

namespace lyntosim {
namespace {

// Target names match in any case, and unset or empty means flash. Anything else, even with a
// trailing space, gives kNone.
TEST(Config, Target) {
  struct Case {
    std::optional<std::string_view> value;
    TargetKind kind;
  };
  const Case cases[] = {{std::nullopt, TargetKind::kFlash},  {"", TargetKind::kFlash},
                        {"flash", TargetKind::kFlash},       {"Flash", TargetKind::kFlash},
                        {"loopback", TargetKind::kLoopback}, {"LOOPBACK", TargetKind::kLoopback},
                        {"eeprom", TargetKind::kNone},       {"flash ", TargetKind::kNone}};
  for (const Case& c : cases) {
    const SimConfig config = ParseConfig(c.value, std::nullopt);
    EXPECT_EQ(config.target, c.kind) << c.value.value_or("(unset)");
    // An error message is present exactly when the target is kNone.
    EXPECT_EQ(config.targetError.empty(), c.kind != TargetKind::kNone);
  }
}

TEST(Config, UnknownTargetMessageNamesVariableAndChoices) {
  const std::string message = ParseConfig("eeprom", std::nullopt).targetError;
  for (const char* part : {"LYNTOX_SIM_TARGET", "\"eeprom\"", "flash", "loopback"}) {
    EXPECT_NE(message.find(part), std::string::npos) << part;
  }
}

// Plugged defaults to true and only "0" turns it off. Other values such as "no" keep it plugged
// and add one warning naming the variable.
TEST(Config, Plugged) {
  EXPECT_TRUE(ParseConfig(std::nullopt, std::nullopt).plugged);
  EXPECT_TRUE(ParseConfig(std::nullopt, "1").plugged);
  EXPECT_FALSE(ParseConfig(std::nullopt, "0").plugged);
  const SimConfig odd = ParseConfig(std::nullopt, "no");
  EXPECT_TRUE(odd.plugged);
  ASSERT_EQ(odd.warnings.size(), 1u);
  EXPECT_NE(odd.warnings[0].find("LYNTOX_SIM_PLUGGED"), std::string::npos);
}

}  // namespace
}  // namespace lyntosim
