// Median, minimum and maximum of a set of timings.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace spidemo::e2e {

struct SampleStats {
  double median = 0;
  double min = 0;
  double max = 0;
};

// Sorts its own copy, leaving the caller's order alone; no samples give all zeros.
inline SampleStats Summarise(std::vector<double> samples) {
  SampleStats s;
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  // Even counts average the middle two: 4 1 3 2 sorts to 1 2 3 4, median 2.5.
  s.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  s.min = samples.front();
  s.max = samples.back();
  return s;
}

// Labels pad to 48 columns so lines align.
inline void PrintStats(const char* what, const SampleStats& s, std::size_t runs, const char* unit) {
  std::printf("%-48s median %9.3f %s  (min %.3f, max %.3f, %zu runs)\n", what, s.median, unit,
              s.min, s.max, runs);
}

}  // namespace spidemo::e2e
