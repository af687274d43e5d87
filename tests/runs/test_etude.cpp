// SPDX-License-Identifier: GPL-3.0-or-later
// A study is the execution run at another scale: with buckets of 4 keys its
// counters at its last row are the execution run's statistics block.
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

namespace {

// The statistics block of "d_notes.pas": each line's text before its last
// ':' and the number after it, as written.
struct TBlocStatistiques {
  std::vector<int> noeudsClients;
  std::vector<std::pair<std::string, std::string>> lignes;
  std::string Valeur(const std::string& debut) const {
    for (const auto& [t, v] : lignes)
      if (t.rfind(debut, 0) == 0) return v;
    ADD_FAILURE() << "pas de ligne « " << debut << " »";
    return {};
  }
};

std::string SansBlancs(std::string s) {
  while (!s.empty() && (s.front() == ' ')) s.erase(0, 1);
  while (!s.empty() && (s.back() == ' ')) s.pop_back();
  return s;
}

TBlocStatistiques LireStatistiques(const Session& s) {
  TBlocStatistiques b;
  for (const std::string& brute : s.Lignes(NomNotes)) {
    const std::string l = DepuisCp1252(brute);
    const size_t deux = l.rfind(':');
    if (deux == std::string::npos) continue;
    std::string v = SansBlancs(l.substr(deux + 1));
    if (l.rfind("Nombre de noeuds créés sur l'arbre du client ", 0) == 0)
      b.noeudsClients.push_back(std::stoi(v.substr(0, v.find('/'))));
    if (l.rfind("Chargement des serveurs", 0) == 0) v = SansBlancs(v.substr(0, v.find('%')));
    b.lignes.emplace_back(l.substr(0, deux), v);
  }
  return b;
}

}  // namespace

TEST(Etude, CommeLExecutionAvecDesCasesDeQuatre) {
  int comparees[3] = {0, 0, 0};
  for (const int ordre : {0, 1, 2}) {
    for (const uint32_t graine : {1u, 7u, 42u, 1000u, 31337u}) {
      for (const int cles : {1, 40, 300, 1000, 3000}) {
        SCOPED_TRACE("ordre " + std::to_string(ordre) + ", graine " + std::to_string(graine) + ", " +
                     std::to_string(cles) + " clés");
        Session s;
        bool arret = false;
        try {
          s.Executer({.cles = cles, .ordre = ordre, .graine = graine});
        } catch (const ArretFatal&) {
          arret = true;  // no statistics block: the study goes on where the run stopped
        }
        const int serveurs = Etat.DernierServeur + 1;
        const TBlocStatistiques notes = arret ? TBlocStatistiques{} : LireStatistiques(s);

        std::vector<TLigneEtude> lignes;
        LancerEtude({.CapaciteCase = 4, .NbCles = cles, .OrdreInsertion = ordre, .Graine = graine, .Echantillon = 37},
                    [&](const TLigneEtude& l) { lignes.push_back(l); });
        ASSERT_EQ(lignes.size(), static_cast<size_t>((cles + 36) / 37));
        const TLigneEtude& d = lignes.back();
        EXPECT_EQ(d.ClesInserees, cles);
        EXPECT_TRUE(Etat.Limites.ParDefaut());  // the study leaves the default set
        if (arret) continue;
        ++comparees[ordre];
        EXPECT_EQ(d.Serveurs, serveurs);
        EXPECT_EQ(std::to_string(d.Multicast), notes.Valeur("Nombre de multicast "));
        EXPECT_EQ(std::to_string(d.Impasses), notes.Valeur("Nombre d'impasses "));
        EXPECT_EQ(std::to_string(d.Nils), notes.Valeur("Nombre de nils rencontrés "));
        EXPECT_EQ(std::to_string(d.AlgoA), notes.Valeur("Nombre d'appels à l'algorithme A "));
        EXPECT_EQ(std::to_string(d.AlgoB), notes.Valeur("Nombre d'appels à l'algorithme B "));
        EXPECT_EQ(std::to_string(d.Transformations), notes.Valeur("Nombre de transformations des arbres des clients "));
        EXPECT_EQ(std::to_string(d.NoeudsTransferes), notes.Valeur("Nombre total de noeuds transférés"));
        EXPECT_EQ(Reel(d.ChargementExecution, 0), notes.Valeur("Chargement des serveurs "));
        ASSERT_EQ(notes.noeudsClients.size(), 4u);
        int somme = 0, plus = 0;
        for (int n : notes.noeudsClients) somme += n, plus = std::max(plus, n);
        EXPECT_EQ(d.ImageMax, plus);
        EXPECT_DOUBLE_EQ(d.ImageMoyenne, somme / 4.0);
        // The load of the stored keys counts each key once.
        EXPECT_LE(d.ClesStockees, d.ClesInserees);
        EXPECT_LE(d.ChargementStockees, d.ChargementExecution);
      }
    }
  }
  // Every order is compared on some of its cases (a sorted run of many
  // keys may end on its fatal stop).
  for (int o = 0; o < 3; ++o) EXPECT_GE(comparees[o], 5) << o;
}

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
