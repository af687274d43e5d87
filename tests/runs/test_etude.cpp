// A study: the execution run's insertions at another scale, a row per
// sample.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/fichier_texte.h"
#include "outils_runs.h"
#include "runs/etude.h"

using namespace balsorine;
using namespace balsorine::test;

// The rows of one study: counters that only grow, samples that add up to
// the keys, reads and writes of each key; the convergence row last.
TEST(Etude, LignesEtConvergence) {
  Session s;
  std::vector<TLigneEtude> lignes;
  LancerEtude({.CapaciteCase = 50, .NbCles = 20000, .OrdreInsertion = 0, .NbClients = 7, .Graine = 5,
               .Echantillon = 3000, .Convergence = true},
              [&](const TLigneEtude& l) { lignes.push_back(l); });
  ASSERT_EQ(lignes.size(), 8u);  // 7 samples (the last of 2000 keys), then the convergence
  int64_t total = 0;
  for (size_t i = 0; i + 1 < lignes.size(); ++i) {
    const TLigneEtude& l = lignes[i];
    EXPECT_FALSE(l.PhaseConvergence);
    total += l.ClesEchantillon;
    EXPECT_EQ(l.ClesInserees, total);
    EXPECT_GE(l.Lectures, l.ClesEchantillon);  // every key reads at least one block
    EXPECT_GE(l.Ecritures, l.ClesEchantillon - (l.ClesInserees - l.ClesStockees));
    if (i > 0) {
      EXPECT_GE(l.Serveurs, lignes[i - 1].Serveurs);
      EXPECT_GE(l.AlgoA, lignes[i - 1].AlgoA);
    }
    EXPECT_GT(l.ChargementStockees, 40.0);
    EXPECT_LE(l.ChargementStockees, 100.0);
  }
  EXPECT_EQ(lignes[6].ClesEchantillon, 2000);
  const TLigneEtude& c = lignes.back();
  EXPECT_TRUE(c.PhaseConvergence);
  EXPECT_EQ(c.ConvCles, 20000);
  EXPECT_EQ(c.Ecritures, 0);  // the keys are all there: nothing is written
  EXPECT_EQ(c.ClesStockees, lignes[6].ClesStockees);
  EXPECT_GT(c.ConvCorrections, 0);
  EXPECT_GT(c.ConvDerniereCorrection, 0);
  EXPECT_LE(c.ConvDerniereCorrection, 20000);
  EXPECT_GT(c.ConvNoeuds, 2);
  EXPECT_FALSE(std::filesystem::exists(CheminDe(NomFichierBlocs)));
}
