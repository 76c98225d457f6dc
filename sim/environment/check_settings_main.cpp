// sim_settings_check: the scripts' check of the simulated adapter's settings
// (run.sh, lyntosim.sh), run before anything long starts. It reads the
// environment with the library's own code, so it refuses exactly what the
// library would refuse or ignore, and says so with the library's own line.
// Prints the target the library will simulate and exits 0; or prints each
// refused setting, one line each, on standard error and exits 1.
#include <cstdio>
#include <string>
#include <string_view>

#include "sim/environment/environment.h"

int main() {
  const lyntosim::SimConfig config = lyntosim::ConfigFromEnvironment();
  const std::vector<std::string> refusals = lyntosim::Refusals(config);
  // The library's lines name it first; here the script is the one speaking.
  constexpr std::string_view kLibraryPrefix = "LYNTOX.DLL (simulated adapter): ";
  for (std::string_view line : refusals) {
    if (line.starts_with(kLibraryPrefix)) line.remove_prefix(kLibraryPrefix.size());
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
  if (!refusals.empty()) return 1;
  const std::string_view target = lyntosim::TargetName(config.target);
  std::printf("%.*s\n", static_cast<int>(target.size()), target.data());
  return 0;
}
