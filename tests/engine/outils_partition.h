// SPDX-License-Identifier: GPL-3.0-or-later
// The keys that a partition walk from server 0 lists, in listing order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/etat.h"
#include "engine/verifications.h"
#include "tests_commun.h"

namespace balsorine::test {

inline std::vector<std::string> ClesDeLaPartition(const DossierTemporaire& d) {
  Etat.FichierTrace.FermerSansErreur();
  Etat.FichierTrace.Creer(CheminDe("partition.txt"));
  Etat.Compteurs.NbClesListees = 0;
  std::string Max;
  VerifierPartition(0, Max);
  Etat.FichierTrace.Fermer();
  // A key line is the key (letters only) followed by two blanks.
  std::vector<std::string> cles;
  for (const auto& l : LireLignes(d / "partition.txt")) {
    if (l.size() > 2 && l.compare(l.size() - 2, 2, "  ") == 0 &&
        std::all_of(l.begin(), l.end() - 2, [](char c) { return c >= 'a' && c <= 'z'; }))
      cles.push_back(l.substr(0, l.size() - 2));
  }
  EXPECT_EQ(Etat.Compteurs.NbClesListees, static_cast<int>(cles.size()));
  return cles;
}

}  // namespace balsorine::test
