// SPDX-License-Identifier: GPL-3.0-or-later
// The partition of the key space over the servers, without a window: the
// places of keys and bounds on the axis, and the segments of known servers.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "partition_connue.h"
#include "runs/partition.h"

using namespace balsorine;
using namespace balsorine::test;

TEST(Partition, PositionsDesClesEtDesBornes) {
  constexpr double b = 28;
  struct Cas {
    const char* cle;
    double position, abscisse;
  };
  // A key reads as a base 28 fraction, with '_' as 0, 'a' to 'z' as 1 to 26 and '|' as 27. The
  // abscissa is (28 * position - 1) / 26, held within 0 and 1: "m" is at 13/28, hence 12/26, while
  // "" would fall below 0 and stays at 0.
  const Cas cas[] = {
      {"", 0, 0},
      {"_______", 0, 0},
      {"a", 1 / b, 0},
      {"a|", 1 / b + 27 / (b * b), 27 / (26 * b)},
      {"m", 13 / b, 12 / 26.0},
      {"m|", 13 / b + 27 / (b * b), 12 / 26.0 + 27 / (26 * b)},
      {"n", 14 / b, 13 / 26.0},
      {"ab_", 1 / b + 2 / (b * b), 2 / (26 * b)},
      {"z", 26 / b, 25 / 26.0},
      {"|", 27 / b, 1},
      {"|||||||", 1 - 1 / (b * b * b * b * b * b * b), 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cle);
    // The tolerance is finer than one step of the seventh character, about 7.4e-11.
    EXPECT_NEAR(PositionCle(c.cle), c.position, 1e-12);
    EXPECT_NEAR(AbscisseCle(c.cle), c.abscisse, 1e-12);
  }
  // The order of the keys and bounds, a proper prefix first.
  const char* const ordre[] = {"_______", "a", "aaa", "ab", "ab_|", "abc", "abcdefg", "ab|", "m|", "n", "nm|",
                               "n|", "zzzzzzz", "z|", "|", "|||||||"};
  for (size_t i = 1; i < std::size(ordre); ++i) {
    SCOPED_TRACE(ordre[i]);
    // Positions must differ, but abscissas may tie at the ends: "_______" and "a" both give 0, "|"
    // and "|||||||" both give 1.
    EXPECT_LT(PositionCle(ordre[i - 1]), PositionCle(ordre[i]));
    EXPECT_LE(AbscisseCle(ordre[i - 1]), AbscisseCle(ordre[i]));
  }
  EXPECT_LT(PositionCle("|||||||"), 1.0);
}

TEST(Partition, SegmentsDUnePartitionConnue) {
  const std::vector<SegmentPartition> segments = SegmentsDe(TroisServeurs());
  ASSERT_EQ(segments.size(), 4u);
  struct Attendu {
    int serveur, intervalle;
    const char *inf, *sup;
    std::vector<std::string> cles;
  };
  // Segments come in key order, not server order, so server 1 appears twice, around server 2. '|'
  // sorts after 'z': "nmz" is still below "nm|", and "nna" is above it.
  const Attendu attendus[] = {
      {0, 1, BorneBasse, "m|", {"abc", "mzz"}},
      {1, 1, "m|", "nm|", {"nab", "nbc", "nlm", "nmz"}},
      {2, 1, "nm|", "n|", {"nna"}},
      {1, 2, "n|", "|", {}},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Attendu& a = attendus[i];
    EXPECT_EQ(Cle(segments[i]), std::tie(a.serveur, a.intervalle, a.inf, a.sup, a.cles));
    // Exact equality is wanted here: each upper bound is the next row's lower bound, so neighbours
    // meet at the same abscissa.
    EXPECT_EQ(segments[i].Debut, AbscisseCle(a.inf));
    EXPECT_EQ(segments[i].Fin, AbscisseCle(a.sup));
  }
  VerifierPavage(segments, 3);
}
