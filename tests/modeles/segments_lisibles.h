// SPDX-License-Identifier: GPL-3.0-or-later
// A partition's segments as the tests compare them, shared by the tests of
// the growth's model and of the window's time slider.
#pragma once

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "runs/partition.h"

namespace balsorine::test {

// A segment as compared: server, interval, bounds and the bucket's keys in
// ascending order (the bucket keeps them in the order of its splits).
using Vu = std::tuple<int, int, std::string, std::string, std::vector<std::string>>;
inline std::vector<Vu> Comparables(const std::vector<SegmentPartition>& segments) {
  std::vector<Vu> r;
  for (const SegmentPartition& g : segments) {
    std::vector<std::string> cles = g.Cles;
    std::sort(cles.begin(), cles.end());
    r.emplace_back(g.Serveur, g.Intervalle, g.Inf, g.Sup, std::move(cles));
  }
  return r;
}

}  // namespace balsorine::test
