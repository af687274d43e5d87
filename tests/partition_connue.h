// SPDX-License-Identifier: GPL-3.0-or-later
// A small known partition for the tests of the partition's segments and of
// its picture, and the check that segments tile the key space.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/limites.h"
#include "engine/types.h"
#include "runs/partition.h"

namespace balsorine::test {

inline auto Cle(const SegmentPartition& g) { return std::tie(g.Serveur, g.Intervalle, g.Inf, g.Sup, g.Cles); }

// The segments tile the key space: in key order, each lower bound the upper
// bound of the segment before, from the lowest bound to the highest one
// (or to "|", above every key); one interval 1 per server; the bucket's
// keys inside its range; on the axis, from 0 to 1 without a gap.
inline void VerifierPavage(const std::vector<SegmentPartition>& segments, int nbServeurs) {
  ASSERT_FALSE(segments.empty());
  std::vector<int> principaux(static_cast<size_t>(nbServeurs), 0);
  EXPECT_EQ(segments.front().Inf, BorneBasse);
  EXPECT_TRUE(segments.back().Sup == BorneHaute || segments.back().Sup == "|") << segments.back().Sup;
  EXPECT_EQ(segments.front().Debut, 0.0);
  EXPECT_EQ(segments.back().Fin, 1.0);
  for (size_t i = 0; i < segments.size(); ++i) {
    const SegmentPartition& g = segments[i];
    SCOPED_TRACE("segment " + std::to_string(i) + " : serveur " + std::to_string(g.Serveur));
    ASSERT_GE(g.Serveur, 0);
    ASSERT_LT(g.Serveur, nbServeurs);
    EXPECT_LT(g.Inf, g.Sup);
    EXPECT_LE(g.Debut, g.Fin);
    if (i > 0) {
      EXPECT_EQ(g.Inf, segments[i - 1].Sup);
      EXPECT_EQ(g.Debut, segments[i - 1].Fin);
    }
    if (g.Intervalle == 1) {
      ++principaux[static_cast<size_t>(g.Serveur)];
      EXPECT_LE(g.NbCles(), CapaciteCase);
      for (const std::string& c : g.Cles) {
        EXPECT_LT(g.Inf, c);
        EXPECT_LE(c, g.Sup);
      }
    } else {
      EXPECT_EQ(g.NbCles(), 0);
    }
  }
  for (int s = 0; s < nbServeurs; ++s) EXPECT_EQ(principaux[static_cast<size_t>(s)], 1) << "serveur " << s;
}

inline void Intervalle(TBloc& b, int k, const char* inf, const char* sup) {
  b.intervalle[k].inf.Affecter(inf);
  b.intervalle[k].sup.Affecter(sup);
  b.NbIntervalles = std::max(b.NbIntervalles, k);
}

// The file after server 1 (']m| , |||||||]') has split with the string
// "nm": server 1 keeps ']m| , nm|]' and the range ']n| , |]' without keys,
// server 2 gets ']nm| , n|]'.
inline std::vector<TBloc> TroisServeurs() {
  std::vector<TBloc> s(3);
  Intervalle(s[0], 1, BorneBasse, "m|");
  s[0].Cles[1].Affecter("abc");
  s[0].Cles[2].Affecter("mzz");
  s[0].NbCles = 2;
  Intervalle(s[1], 1, "m|", "nm|");
  Intervalle(s[1], 2, "n|", "|");
  s[1].Cles[1].Affecter("nab");
  s[1].Cles[2].Affecter("nbc");
  s[1].Cles[3].Affecter("nlm");
  s[1].Cles[4].Affecter("nmz");
  s[1].NbCles = 4;
  Intervalle(s[2], 1, "nm|", "n|");
  s[2].Cles[1].Affecter("nna");
  s[2].NbCles = 1;
  return s;
}

inline std::vector<SegmentPartition> SegmentsDe(const std::vector<TBloc>& serveurs) {
  return SegmentsPartition(static_cast<int>(serveurs.size()),
                           [&](int i, TBloc& b) { b = serveurs[static_cast<size_t>(i)]; });
}

}  // namespace balsorine::test
