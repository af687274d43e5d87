// SPDX-License-Identifier: GPL-3.0-or-later
// Random keys through clients 1 to 4, driven on the engine alone, with the
// checks on: the file keeps a partition of the key space, every distinct key
// is listed once in ascending order, and every client finds every key.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/noms_fichiers.h"
#include "engine/verifications.h"
#include "outils_partition.h"
#include "tests_commun.h"

using namespace balsorine;

namespace {

std::vector<std::pair<int, std::string>> Cles(unsigned graine, int n, int ordre) {
  std::mt19937 g(graine);
  std::vector<std::pair<int, std::string>> v;
  for (int i = 0; i < n; ++i) {
    std::string c(3 + g() % 5, 'a');
    for (char& x : c) x = static_cast<char>('a' + g() % 26);
    v.emplace_back(1 + static_cast<int>(g() % 4), c);
  }
  auto parCle = [](const auto& a, const auto& b) { return a.second < b.second; };
  if (ordre == 1) std::stable_sort(v.begin(), v.end(), parCle);
  if (ordre == 2) std::stable_sort(v.rbegin(), v.rend(), parCle);
  return v;
}


struct CasPropriete {
  const char* nom;
  unsigned graine;
  int n;
  int ordre;  // 0 random, 1 ascending, 2 descending
};

class Propriete : public ::testing::TestWithParam<CasPropriete> {};

TEST_P(Propriete, PartitionEtRecherche) {
  const CasPropriete& c = GetParam();
  test::DossierTemporaire d;
  Etat.Reglages.VerifArbres = true;
  Etat.Reglages.VerifPartition = true;
  Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  Etat.FichierNotes.Creer(CheminDe(NomNotes));
  for (int k = 1; k <= 4; ++k) ImageInitiale(Etat.Clients[k]);
  CreerFichierBlocs();

  std::set<std::string> distinctes;
  try {
    for (const auto& [client, cle] : Cles(c.graine, c.n, c.ordre)) {
      Etat.Compteurs.NbLectures = Etat.Compteurs.NbEcritures = 0;
      InsererCle(client, cle);
      distinctes.insert(cle);
    }
  } catch (const ArretFatal& e) {
    FAIL() << "fatal stop: " << e.TexteBoite;
  }
  EXPECT_EQ(Etat.Compteurs.NbClesExistantes, c.n - static_cast<int>(distinctes.size()));
  Etat.FichierTrace.Fermer();

  const std::vector<std::string> listees = test::ClesDeLaPartition(d);
  EXPECT_EQ(listees, std::vector<std::string>(distinctes.begin(), distinctes.end()));
  EXPECT_EQ(std::filesystem::file_size(d / NomFichierBlocs),
            static_cast<uintmax_t>(Etat.DernierServeur + 1) * 16204u);

  // Every client finds every key: no server changes, one "existe" per key.
  Etat.FichierTrace.Creer(CheminDe(NomTraceRecherche));
  const int serveurs = Etat.DernierServeur;
  for (int client = 1; client <= 4; ++client) {
    for (const std::string& cle : distinctes) {
      const int avant = Etat.Compteurs.NbClesExistantes;
      InsererCle(client, cle);
      ASSERT_EQ(Etat.Compteurs.NbClesExistantes, avant + 1) << "client " << client << " key " << cle;
    }
  }
  EXPECT_EQ(Etat.DernierServeur, serveurs);
}

INSTANTIATE_TEST_SUITE_P(Ordres, Propriete,
                         ::testing::Values(CasPropriete{"aleatoire1", 1, 2000, 0}, CasPropriete{"aleatoire2", 2, 700, 0},
                                           CasPropriete{"aleatoire3", 3, 60, 0}, CasPropriete{"croissant", 4, 3000, 1},
                                           CasPropriete{"decroissant", 5, 900, 2}),
                         [](const auto& i) { return std::string(i.param.nom); });

// With the doubles check on, the only stop a correct engine may meet is the
// one the addressing can cause itself (two leaves naming one server).
TEST(ProprieteDoubles, SeulArretPossible) {
  for (unsigned graine : {11u, 12u, 13u}) {
    test::DossierTemporaire d;
    Etat.Reglages.VerifArbres = Etat.Reglages.VerifDoubles = true;
    Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
    Etat.FichierNotes.Creer(CheminDe(NomNotes));
    for (int k = 1; k <= 4; ++k) ImageInitiale(Etat.Clients[k]);
    CreerFichierBlocs();
    try {
      for (const auto& [client, cle] : Cles(graine, 1500, 0)) InsererCle(client, cle);
    } catch (const ArretFatal& e) {
      EXPECT_EQ(e.TexteBoite, "ERREUR sur Arbre : doubles !!!");
    }
  }
}

}  // namespace
