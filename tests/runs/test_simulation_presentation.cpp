// SPDX-License-Identifier: GPL-3.0-or-later
// The small simulation behind the presentation picture: a real state of the
// engine with nine servers and four clients, the same for the same seed,
// and the engine given back as at a fresh start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/etat.h"
#include "engine/limites.h"
#include "runs/simulation_presentation.h"
#include "tests_commun.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// Leaves of a trie in compact preorder form equal its digit nodes.
bool BienForme(const TArbre& a) {
  int digits = 0, feuilles = 0;
  for (int i = 1; i <= a.NbNoeuds; ++i) (EstDigit(a.Noeuds, i) ? digits : feuilles)++;
  return a.NbNoeuds >= 2 && digits == feuilles && EstDigit(a.Noeuds, 1) && !EstDigit(a.Noeuds, a.NbNoeuds);
}

}  // namespace

TEST(SimulationPresentation, EtatSimuleDeNeufServeursEtQuatreClients) {
  DossierTemporaire dossier;
  Etat.Reglages.NbClesGenerees = 55;
  const auto etat = SimulerPresentation();
  ASSERT_TRUE(etat);
  ASSERT_EQ(etat->Serveurs.size(), 9u);
  EXPECT_GT(etat->NbClesInserees, 9);
  int cles = 0;
  for (const TBloc& s : etat->Serveurs) {
    EXPECT_GE(s.NbCles, 0);
    EXPECT_LE(s.NbCles, CapaciteCase);
    EXPECT_GE(s.NbIntervalles, 1);
    EXPECT_TRUE(BienForme(s.Arbre));
    cles += s.NbCles;
  }
  EXPECT_LE(cles, etat->NbClesInserees);
  EXPECT_GT(cles, 9);
  int clientsCorriges = 0;
  for (const TArbre& c : etat->Clients) {
    EXPECT_TRUE(BienForme(c));
    clientsCorriges += c.NbNoeuds > 2;
  }
  EXPECT_GE(clientsCorriges, 3);  // the images have learnt something

  // The engine is given back a fresh state in its own folder.
  EXPECT_EQ(Etat.Dossier, dossier.Chemin());
  EXPECT_EQ(Etat.DernierServeur, 0);
  EXPECT_EQ(Etat.Reglages.NbClesGenerees, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dossier.Chemin()));

  // The same seed gives the same state.
  const auto encore = SimulerPresentation();
  ASSERT_TRUE(encore);
  EXPECT_EQ(encore->NbClesInserees, etat->NbClesInserees);
  for (size_t s = 0; s < 9; ++s)
    for (int k = 1; k <= etat->Serveurs[s].NbCles; ++k)
      EXPECT_EQ(encore->Serveurs[s].Cles[k].Texte(), etat->Serveurs[s].Cles[k].Texte());
}

// The simulation works in a folder of its own under the temporary folder,
// gone afterwards; the working folder is left as it was.
TEST(SimulationPresentation, DossierDeLaSimulationRetire) {
  DossierTemporaire temporaire;
  const char* avant = std::getenv("TMPDIR");
  const std::string ancien = avant ? avant : "";
  ::setenv("TMPDIR", temporaire.Chemin().c_str(), 1);
  const auto etat = SimulerPresentation();
  if (avant)
    ::setenv("TMPDIR", ancien.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  ASSERT_TRUE(etat);
  EXPECT_TRUE(std::filesystem::is_empty(temporaire.Chemin()));
  EXPECT_EQ(Etat.Dossier, temporaire.Chemin());
}
