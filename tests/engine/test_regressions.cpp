// SPDX-License-Identifier: GPL-3.0-or-later
// Key sequences kept from the fuzzing of InsererCle (fuzz/insertion.cpp),
// minimised, and run here through the same properties with the three checks
// on:
//  - a key that is not made of the letters a..z is refused with ErreurCle
//    and nothing changes (no server, no block access, the same image);
//  - any other key is inserted (one or two block writes) or found (counted,
//    nothing written), cut to 7 characters;
//  - the only fatal stop is the one the case names, and after it the block
//    file is as the last completed insertion left it;
//  - the partition walk lists exactly the keys inserted, in ascending order;
//  - after a sequence without stop, every client finds every key and no
//    server is created (the doubles check off for these searches).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/erreurs.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/noms_fichiers.h"
#include "engine/verifications.h"
#include "outils_partition.h"
#include "tests_commun.h"

using namespace balsorine;

namespace {

struct CleClient {
  int client;
  std::string cle;
};

struct CasSequence {
  const char* nom;
  std::vector<CleClient> cles;
  const char* arret;  // text of the fatal stop expected, or nullptr
  int serveurs;       // DernierServeur at the end (-1: not checked)
};

bool Lettres(const std::string& c) {
  return !c.empty() && std::all_of(c.begin(), c.end(), [](char x) { return x >= 'a' && x <= 'z'; });
}


class Sequence : public ::testing::TestWithParam<CasSequence> {};

TEST_P(Sequence, ProprietesDeLInsertion) {
  const CasSequence& c = GetParam();
  test::DossierTemporaire d;
  Etat.Reglages.VerifArbres = Etat.Reglages.VerifPartition = Etat.Reglages.VerifDoubles = true;
  Etat.NbClients = 4;
  Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  Etat.FichierNotes.Creer(CheminDe(NomNotes));
  for (int k = 1; k <= 5; ++k) ImageInitiale(Etat.Clients[k]);
  CreerFichierBlocs();

  std::set<std::string> inserees;
  std::string arret;
  for (const auto& [client, cle] : c.cles) {
    SCOPED_TRACE("client " + std::to_string(client) + ", key \"" + cle + "\"");
    const int serveurs = Etat.DernierServeur;
    const int existantes = Etat.Compteurs.NbClesExistantes;
    const TArbre image = Etat.Clients[client];
    Etat.Compteurs.NbLectures = Etat.Compteurs.NbEcritures = 0;
    if (!Lettres(cle)) {
      EXPECT_THROW(InsererCle(client, cle), ErreurCle);
      EXPECT_EQ(Etat.DernierServeur, serveurs);
      EXPECT_EQ(Etat.Compteurs.NbLectures + Etat.Compteurs.NbEcritures, 0);
      EXPECT_EQ(test::OctetsDe(image), test::OctetsDe(Etat.Clients[client]));
      continue;
    }
    try {
      InsererCle(client, cle);
    } catch (const ArretFatal& e) {
      arret = e.TexteBoite;
      break;
    }
    const std::string stockee = cle.substr(0, 7);
    if (inserees.insert(stockee).second) {
      EXPECT_EQ(Etat.Compteurs.NbClesExistantes, existantes);
      EXPECT_TRUE(Etat.Compteurs.NbEcritures == 1 || Etat.Compteurs.NbEcritures == 2) << Etat.Compteurs.NbEcritures;
    } else {
      EXPECT_EQ(Etat.Compteurs.NbClesExistantes, existantes + 1);
      EXPECT_EQ(Etat.Compteurs.NbEcritures, 0);
      EXPECT_EQ(Etat.DernierServeur, serveurs);
    }
  }
  EXPECT_EQ(arret, c.arret ? c.arret : "");
  if (c.serveurs >= 0) {
    EXPECT_EQ(Etat.DernierServeur, c.serveurs);
  }

  EXPECT_EQ(test::ClesDeLaPartition(d), std::vector<std::string>(inserees.begin(), inserees.end()));
  if (!arret.empty()) return;

  // The searches correct the images as well, and the doubles check could
  // stop them as it may stop an insertion; it stays off here, so that every
  // search completes.
  Etat.Reglages.VerifDoubles = false;
  Etat.FichierTrace.Creer(CheminDe(NomTraceRecherche));
  const int serveurs = Etat.DernierServeur;
  for (int client = 1; client <= 5; ++client) {
    for (const std::string& cle : inserees) {
      const int existantes = Etat.Compteurs.NbClesExistantes;
      ASSERT_NO_THROW(InsererCle(client, cle)) << "client " << client << " key " << cle;
      ASSERT_EQ(Etat.Compteurs.NbClesExistantes, existantes + 1) << "client " << client << " key " << cle;
    }
  }
  EXPECT_EQ(Etat.DernierServeur, serveurs);
}

// Keys of 3 to 7 letters drawn from a fixed seed, in descending order: the
// splits keep adding further intervals to the server that holds the lowest
// keys until it passes ten.
std::vector<CleClient> Decroissantes(int n) {
  uint32_t g = 77;
  auto tirer = [&g](uint32_t m) {
    g = g * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(g) * m) >> 32);
  };
  std::vector<CleClient> v;
  for (int i = 0; i < n; ++i) {
    std::string c(3 + tirer(5), 'a');
    for (char& x : c) x = static_cast<char>('a' + tirer(26));
    v.push_back({1 + static_cast<int>(tirer(4)), c});
  }
  std::stable_sort(v.begin(), v.end(), [](const CleClient& a, const CleClient& b) { return a.cle > b.cle; });
  return v;
}

const CasSequence Cas[] = {
    {"PremierEclatement", {{1, "abc"}, {2, "def"}, {3, "ghi"}, {4, "pqr"}, {1, "xy"}}, nullptr, 1},
    // Every key a prefix of the next: the split strings end with '_'.
    {"PrefixesEnChaine",
     {{1, "a"}, {2, "aa"}, {3, "aaa"}, {4, "aaaa"}, {1, "aaaaa"}, {2, "aaaaaa"}, {3, "aaaaaaa"}, {4, "aaaaaaaa"},
      {1, "ab"}, {2, "aab"}, {3, "b"}, {4, "ba"}},
     nullptr, -1},
    // Keys longer than 7 letters are the key of their first 7.
    {"ClesCoupeesASept",
     {{1, "abcdefgh"}, {2, "abcdefgz"}, {3, "abcdefg"}, {4, "abcdef"}, {1, "abcde"}, {2, "abcdefga"}, {3, "abcdefh"},
      {4, "abcdefhij"}, {1, "abcd"}},
     nullptr, -1},
    // Refused keys between accepted ones change nothing.
    {"ClesHorsDesLettres",
     {{1, "mno"}, {2, ""}, {3, "_"}, {4, "|"}, {1, "A"}, {2, "\xe9t\xe9"}, {3, "19"}, {4, "abc|"}, {1, "ab_"},
      {2, "abcdefgh1"}, {3, "abc\r"}, {4, std::string("ab\0c", 4)}, {1, "zz"}, {2, "aaa"}, {3, "mnp"}, {4, "mnq"},
      {1, "\xff"}, {2, "mno "}},
     nullptr, 1},
    // A Nil leaf met after a split on a long split string, then an impasse
    // followed by Algorithm B.
    {"NilPuisAlgorithmeB",
     {{3, "jlsdlrv"}, {3, "jlsdcq"}, {3, "jlmqmje"}, {3, "hwier"}, {5, "hxk"}, {1, "hxqgdto"}, {4, "iwmaruf"},
      {5, "jghpaax"}, {5, "jhxn"}, {2, "jjjs"}, {3, "jlmqmje"}, {3, "jlsdlrv"}},
     nullptr, -1},
    // Two leaves of a corrected image come to name one server: the doubles
    // check stops the run before the last key is written.
    {"ArretDoubles",
     {{2, "hnuqaoo"}, {3, "hqhjfif"}, {1, "htxpe"}, {3, "hwier"}, {5, "hxk"}, {1, "hxqgdto"}, {4, "iwmaruf"},
      {5, "jghpaax"}, {5, "jhxn"}, {2, "jjjs"}, {4, "juns"}, {1, "jxp"}, {3, "ldstahj"}, {4, "yabua"}, {1, "rwior"},
      {4, "xhvtaqp"}, {4, "lsf"}, {1, "puhp"}, {1, "jznxl"}},
     "ERREUR sur Arbre : doubles !!!", -1},
    {"DecroissantesJusquAuxIntervalles", Decroissantes(1200), "max d'intervalles dépassé!!!", -1},
};

INSTANTIATE_TEST_SUITE_P(Regressions, Sequence, ::testing::ValuesIn(Cas),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
