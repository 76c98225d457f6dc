// Measured figures printed beside the test output, for the record; tests
// never judge them beyond their generous liveness bounds.
#pragma once

#include <cstdio>

namespace spidemo::e2e {

inline void ReportFigure(const char* what, double value, const char* unit) {
  std::printf("[ FIGURE   ] %s: %.3f %s\n", what, value, unit);
  std::fflush(stdout);
}

}  // namespace spidemo::e2e
