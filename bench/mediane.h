// SPDX-License-Identifier: GPL-3.0-or-later
// The figures the benchmarks give over their series: the median of a list
// of times or ratios, and a summary of the series' medians with the lowest
// and highest of them, so that one noisy series shows as a spread rather
// than moving the figure.
#ifndef BALSORINE_BENCH_MEDIANE_H
#define BALSORINE_BENCH_MEDIANE_H

#include <algorithm>
#include <vector>

namespace balsorine::bench {

// The median (the mean of the two middle values for an even count; 0 for
// an empty list).
inline double Mediane(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Resume {
  double mediane, bas, haut;
};

inline Resume Resumer(const std::vector<double>& series) {
  if (series.empty()) return {0, 0, 0};
  return {Mediane(series), *std::min_element(series.begin(), series.end()),
          *std::max_element(series.begin(), series.end())};
}

}  // namespace balsorine::bench

#endif
