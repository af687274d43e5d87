// SPDX-License-Identifier: GPL-3.0-or-later
// The letters under the partition: they tile the axis from 0 to 1, each
// where the keys that begin with it lie.
#include <gtest/gtest.h>

#include "modeles/lettres_partition.h"
#include "runs/partition.h"

using namespace balsorine;

TEST(LettresPartition, LesVingtSixLettresPaventLAxe) {
  const std::vector<PlageLettre> l = PlagesLettres();
  ASSERT_EQ(l.size(), 26u);
  EXPECT_EQ(l.front().Lettre, 'a');
  EXPECT_DOUBLE_EQ(l.front().Debut, 0);
  EXPECT_EQ(l.back().Lettre, 'z');
  EXPECT_DOUBLE_EQ(l.back().Fin, 1);
  EXPECT_DOUBLE_EQ(l[13].Debut, 0.5);  // "n"
  for (size_t i = 0; i < l.size(); ++i) {
    SCOPED_TRACE(l[i].Lettre);
    EXPECT_NEAR(l[i].Fin - l[i].Debut, 1.0 / 26, 1e-12);
    if (i > 0) {
      EXPECT_DOUBLE_EQ(l[i].Debut, l[i - 1].Fin);
    }
    // The keys that begin with the letter fall in its range.
    for (const char* suite : {"", "a", "mzk", "zzzzzz"}) {
      const double x = AbscisseCle(std::string(1, l[i].Lettre) + suite);
      EXPECT_GE(x, l[i].Debut);
      EXPECT_LT(x, l[i].Fin);
    }
  }
}
