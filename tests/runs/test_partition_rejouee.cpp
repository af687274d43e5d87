// SPDX-License-Identifier: GPL-3.0-or-later
// Execution runs that check the partition after every split: the walks that
// replay the walk before them leave every file as the plain walks leave it,
// in the three orders, through the descending run's stop at the interval
// limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/evenements.h"
#include "engine/rejeu_partition.h"
#include "outils_runs.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

struct Bilan {
  std::map<std::string, std::string> fichiers;  // name: bytes
  std::string boite;                            // of the fatal stop, if any
  uint64_t reprises = 0;                        // servers the replays took whole
  uint64_t serveurs = 0;
};

// Forgets the kept partition walk at every event of the run (each key
// inserted, each split, before the partition check that follows it): every
// walk after a split is then the plain one. The walk at the run's end
// follows the last split's with no event between: it replays that walk,
// unchanged, whole.
struct SansRejeu : TEcouteur {
  void Recevoir(const TEvenement&) override { OublierParcoursPartition(); }
};

Bilan Executer(const Options& o, bool rejeu) {
  Session s;
  SansRejeu sansRejeu;
  TEcouteurTemporaire ecoute(rejeu ? nullptr : &sansRejeu);
  const uint64_t avant = Etat.RejeuPartition.entreesReprises;
  Bilan r;
  try {
    s.Executer(o);
  } catch (const ArretFatal& e) {
    r.boite = e.TexteBoite;
  }
  r.reprises = Etat.RejeuPartition.entreesReprises - avant;
  r.serveurs = Etat.DernierServeur + 1;
  for (const auto& f : std::filesystem::directory_iterator(s.dossier.Chemin()))
    r.fichiers[f.path().filename().string()] = LireOctets(f.path());
  return r;
}

}  // namespace

TEST(PartitionRejouee, LesFichiersSontCeuxDuParcoursSimple) {
  struct Cas {
    const char* nom;
    Options options;
    const char* boite;
  };
  const Cas cas[] = {
      {"aléatoire", {600, InsertionsAleatoires, true, true, 3}, ""},
      {"aléatoire sans trace", {900, InsertionsAleatoires, false, true, 41}, ""},
      {"croissant", {500, InsertionsCroissantes, true, true, 5}, ""},
      {"décroissant", {3000, InsertionsDecroissantes, true, true, 7}, "max d'intervalles dépassé!!!"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Bilan rejouee = Executer(c.options, true);
    const Bilan simple = Executer(c.options, false);
    EXPECT_EQ(rejouee.boite, c.boite);
    EXPECT_EQ(simple.boite, c.boite);
    EXPECT_GT(rejouee.reprises, 0u);
    if (simple.boite.empty()) {
      EXPECT_EQ(simple.reprises, simple.serveurs);
    } else {
      EXPECT_EQ(simple.reprises, 0u);
    }
    ASSERT_EQ(rejouee.fichiers.size(), simple.fichiers.size());
    for (const auto& [nom, octets] : simple.fichiers) {
      SCOPED_TRACE(nom);
      const auto f = rejouee.fichiers.find(nom);
      ASSERT_NE(f, rejouee.fichiers.end());
      EXPECT_TRUE(f->second == octets) << f->second.size() << " bytes against " << octets.size();
    }
  }
}
