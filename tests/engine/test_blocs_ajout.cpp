// SPDX-License-Identifier: GPL-3.0-or-later
// Records written in full (appended, or rewritten before this session read
// them) hold exactly EncoderBloc's bytes, whatever size the record written
// before them had: zeros beyond the keys, intervals and nodes in use.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/enregistrement.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/noms_fichiers.h"
#include "tests_commun.h"

using namespace balsorine;

namespace {

TBloc BlocAuHasard(std::mt19937& g, int nbNoeuds) {
  TBloc B;
  B.NbCles = static_cast<int32_t>(g() % 5);
  for (int k = 1; k <= B.NbCles; ++k) B.Cles[k].Affecter(std::string(1 + g() % 7, static_cast<char>('a' + k)));
  B.NbIntervalles = static_cast<int32_t>(1 + g() % 10);
  for (int k = 1; k <= B.NbIntervalles; ++k) {
    B.intervalle[k].inf.Affecter(std::string(g() % 8, 'b'));
    B.intervalle[k].sup.Affecter(std::string(g() % 8, 'y'));
  }
  B.Arbre.NbNoeuds = nbNoeuds;
  for (int i = 1; i <= nbNoeuds; ++i)
    B.Arbre.Noeuds[i] = g() % 2 ? NoeudFeuille(static_cast<int32_t>(g() % 9) - 1) : NoeudDigit(static_cast<char>('a' + g() % 26));
  return B;
}

}  // namespace

TEST(BlocsEcritsEnEntier, LesOctetsDEncoderBlocQuelleQueSoitLaTailleDuPrecedent) {
  test::DossierTemporaire d;
  std::mt19937 g(5);
  CreerFichierBlocs();
  std::vector<TBloc> blocs = {Etat.Bloc};
  // Large, small, full, the smallest, growing again: each record follows
  // one of another size.
  for (const int n : {1200, 3, MaxNoeuds, 2, 7, 640, 2, 1999}) {
    blocs.push_back(BlocAuHasard(g, n));
    EcrireBloc(NouveauServeur(), blocs.back());
  }
  // Rewritten before this session reads it: written in full too, after a
  // record larger than it.
  OuvrirSessionBlocs();
  blocs.back() = BlocAuHasard(g, 1998);
  EcrireBloc(Etat.DernierServeur, blocs.back());
  blocs[2] = BlocAuHasard(g, 4);
  EcrireBloc(2, blocs[2]);

  const std::string fichier = test::LireOctets(d / NomFichierBlocs);
  ASSERT_EQ(fichier.size(), blocs.size() * disque::TailleBloc);
  for (size_t s = 0; s < blocs.size(); ++s) {
    std::vector<uint8_t> attendu(disque::TailleBloc);
    EncoderBloc(blocs[s], attendu.data());
    EXPECT_EQ(fichier.substr(s * disque::TailleBloc, disque::TailleBloc), std::string(attendu.begin(), attendu.end()))
        << "record " << s;
  }
}

// A key of every length over places that held a longer key: on disk, its
// length byte, its characters, and zeros up to its 7 places.
TEST(BlocsEcritsEnEntier, LesPlacesDUneCleAuDelaDeSaLongueurSontNulles) {
  for (int n = 0; n <= LongueurCle; ++n) {
    TBloc B;
    B.NbCles = 1;
    B.NbIntervalles = 1;
    B.Cles[1].Affecter("zzzzzzz");
    B.intervalle[1].inf.Affecter("yyyyyyy");
    B.Cles[1].Longueur = static_cast<uint8_t>(n);  // the places beyond still hold "z"
    B.intervalle[1].inf.Longueur = static_cast<uint8_t>(n);
    std::vector<uint8_t> r(disque::TailleBloc, 0xEE);
    disque::EncoderEntete(B, r.data());
    for (const auto& [offset, lettre] : {std::pair{disque::OffsetCle(1), 'z'}, std::pair{disque::OffsetIntervalle(1), 'y'}}) {
      EXPECT_EQ(r[offset], n) << n;
      for (int k = 1; k <= LongueurCle; ++k)
        EXPECT_EQ(r[offset + static_cast<size_t>(k)], k <= n ? static_cast<uint8_t>(lettre) : 0) << n << " " << k;
    }
  }
}

// Nodes encoded together are the bytes of each one encoded alone: kind,
// digit, two zeros, the address little-endian, whatever the two bytes
// between the digit and the address held in memory.
TEST(BlocsEcritsEnEntier, LesNoeudsPosesEnsembleCommeUnAUn) {
  std::mt19937 g(3);
  for (const int n : {0, 1, 7, 64, MaxNoeuds}) {
    std::vector<TNoeud> noeuds(static_cast<size_t>(n));
    for (TNoeud& x : noeuds) {
      std::memset(static_cast<void*>(&x), static_cast<int>(g() & 0xFF), sizeof x);
      x.Feuille = static_cast<uint8_t>(g() % 2);
      x.Digit = static_cast<char>(g() & 0xFF);
      x.Adresse = static_cast<int32_t>(g());
    }
    std::vector<uint8_t> ensemble(static_cast<size_t>(n) * disque::TailleNoeud + 8, 0xEE), unAUn = ensemble;
    disque::PoserNoeuds(ensemble.data(), noeuds.data(), n);
    for (int i = 0; i < n; ++i) disque::PoserNoeud(unAUn.data() + static_cast<size_t>(i) * disque::TailleNoeud, noeuds[static_cast<size_t>(i)]);
    EXPECT_TRUE(ensemble == unAUn) << n;
    if (n > 0) {
      EXPECT_EQ(unAUn[2], 0);
      EXPECT_EQ(unAUn[4], static_cast<uint8_t>(noeuds[0].Adresse));
      EXPECT_EQ(unAUn[7], static_cast<uint8_t>(static_cast<uint32_t>(noeuds[0].Adresse) >> 24));
    }
  }
}
