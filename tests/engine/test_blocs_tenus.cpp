// SPDX-License-Identifier: GPL-3.0-or-later
// Records held in memory during a run reach the file with the bytes they
// would have had written as they came: appends, rewrites that grow and
// shrink a trie (the nodes beyond a smaller trie stay as the larger one left
// them), new heads, rewrites of record 0; and a size limit stops the writes
// at the same record with the same bytes in the file. Records are held from
// the first one appended, or from record 0 when the file is created so.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/noms_fichiers.h"
#include "pannes.h"
#include "tests_commun.h"

using namespace balsorine;

namespace {

// One write: a new record (numero -1) or a rewrite of one, its trie kept up
// to node garde, then filled with new nodes up to nbNoeuds; a new head too
// when tete.
struct Ecriture {
  int numero;
  int garde;
  int nbNoeuds;
  bool tete;
};

const Ecriture Ecritures[] = {
    {-1, 0, 1200, true}, {-1, 0, 3, true},    {1, 1200, 1500, false}, {1, 2, 5, false},  {-1, 0, MaxNoeuds, true},
    {2, 0, 2, true},     {3, 1500, 1500, true}, {-1, 0, 640, true},    {2, 1, 1999, false}, {0, 2, 2, false},
    {-1, 0, 7, true},    {5, 300, 900, false},  {-1, 0, 2, true},      {1, 5, 4, true},
};

void Remplir(std::mt19937& g, TBloc& B, const Ecriture& e) {
  if (e.tete) {
    B.NbCles = static_cast<int32_t>(g() % 5);
    for (int k = 1; k <= B.NbCles; ++k) B.Cles[k].Affecter(std::string(1 + g() % 7, static_cast<char>('a' + g() % 26)));
    B.NbIntervalles = static_cast<int32_t>(1 + g() % 10);
    for (int k = 1; k <= B.NbIntervalles; ++k) {
      B.intervalle[k].inf.Affecter(std::string(g() % 8, 'b'));
      B.intervalle[k].sup.Affecter(std::string(g() % 8, 'y'));
    }
  }
  for (int i = std::min(e.garde, B.Arbre.NbNoeuds) + 1; i <= e.nbNoeuds; ++i)
    B.Arbre.Noeuds[i] = g() % 2 ? NoeudFeuille(static_cast<int32_t>(g() % 9) - 1) : NoeudDigit(static_cast<char>('a' + g() % 26));
  B.Arbre.NbNoeuds = e.nbNoeuds;
}

struct Issue {
  std::string octets;
  int echec = -1;  // the write that failed
};

// How the records are written: as they come, held from the first one
// appended, held from record 0.
enum class Mode { Direct, TenuApresZero, TenuDesZero };

// The writes above on a fresh file, ended as a run ends.
Issue Rejouer(Mode mode) {
  test::DossierTemporaire d;
  std::mt19937 g(11);
  CreerFichierBlocs(mode == Mode::TenuDesZero);
  if (mode == Mode::TenuApresZero) TenirEcrituresBlocs();
  std::vector<TBloc> blocs = {Etat.Bloc};
  Issue r;
  for (int k = 0; k < static_cast<int>(std::size(Ecritures)) && r.echec < 0; ++k) {
    const Ecriture& e = Ecritures[k];
    const int numero = e.numero < 0 ? Etat.DernierServeur + 1 : e.numero;
    if (e.numero < 0) blocs.emplace_back();
    Remplir(g, blocs[static_cast<size_t>(numero)], e);
    try {
      EcrireBloc(numero, blocs[static_cast<size_t>(numero)]);
      if (e.numero < 0) NouveauServeur();
    } catch (const ErreurES& x) {
      EXPECT_EQ(x.Cause, EFBIG);
      r.echec = k;
    }
  }
  try {
    VerserEcrituresBlocs();
  } catch (const ErreurES&) {
    ADD_FAILURE() << "les records tenus ne passent pas";
  }
  r.octets = test::LireOctets(d / NomFichierBlocs);
  return r;
}

}  // namespace

TEST(BlocsTenus, LesOctetsDesEcrituresUneAUne) {
  const Issue direct = Rejouer(Mode::Direct);
  EXPECT_EQ(direct.echec, -1);
  for (const Mode mode : {Mode::TenuApresZero, Mode::TenuDesZero}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const Issue tenu = Rejouer(mode);
    EXPECT_EQ(tenu.echec, -1);
    ASSERT_EQ(tenu.octets.size(), direct.octets.size());
    EXPECT_TRUE(tenu.octets == direct.octets);
  }
}

TEST(BlocsTenus, UneLimiteDeTailleArreteAuMemeRecord) {
  // Within the first record appended, within a later one, on a record's end.
  for (const rlim_t limite : {rlim_t{16204 + 9000}, rlim_t{16204 * 3 + 5000}, rlim_t{16204 * 5}}) {
    SCOPED_TRACE(limite);
    Issue direct, tenu, tenuDesZero;
    {
      test::LimiteTailleFichiers l(limite);
      direct = Rejouer(Mode::Direct);
      tenu = Rejouer(Mode::TenuApresZero);
      tenuDesZero = Rejouer(Mode::TenuDesZero);
    }
    EXPECT_GE(direct.echec, 0);
    for (const Issue* i : {&tenu, &tenuDesZero}) {
      EXPECT_EQ(i->echec, direct.echec);
      EXPECT_TRUE(i->octets == direct.octets) << i->octets.size() << " octets au lieu de " << direct.octets.size();
    }
  }
}

TEST(BlocsTenus, UneLimiteSousLeRecordZeroArreteSaCreation) {
  // Record 0 itself does not fit: the creation fails as when it is written
  // as it comes, and the file keeps the same bytes.
  for (const bool tenir : {false, true}) {
    SCOPED_TRACE(tenir);
    test::DossierTemporaire d;
    test::LimiteTailleFichiers l(9000);
    try {
      CreerFichierBlocs(tenir);
      ADD_FAILURE() << "la création passe";
    } catch (const ErreurES& x) {
      EXPECT_EQ(x.Cause, EFBIG);
    }
    Etat.FichierBlocs.Fermer();
    EXPECT_EQ(test::LireOctets(d / NomFichierBlocs).size(), 9000u);
  }
}

TEST(BlocsTenus, UnNoeudChangeEstEcritOuQuIlSoit) {
  // A rewrite finds the first node that differs in its kind, its digit or
  // its address, at any place of the trie, and only there: the two bytes
  // between the digit and the address are not the file's, and hold
  // anything in the buffer.
  for (const Mode mode : {Mode::Direct, Mode::TenuDesZero}) {
    SCOPED_TRACE(static_cast<int>(mode));
    test::DossierTemporaire d;
    CreerFichierBlocs(mode == Mode::TenuDesZero);
    TBloc B = Etat.Bloc;
    constexpr int n = 37;
    std::memset(static_cast<void*>(&B.Arbre.Noeuds[1]), 0xAB, n * sizeof(TNoeud));
    for (int i = 1; i <= n; ++i) {
      B.Arbre.Noeuds[i].Feuille = static_cast<uint8_t>(i % 2);
      B.Arbre.Noeuds[i].Digit = static_cast<char>('a' + i % 26);
      B.Arbre.Noeuds[i].Adresse = i % 2 ? i : 0;
    }
    B.Arbre.NbNoeuds = n;
    EcrireBloc(0, B);
    int essai = 0;
    for (const int p : {1, 2, 4, 5, 8, 9, 16, 33, 36, 37}) {
      TNoeud& x = B.Arbre.Noeuds[p];
      switch (essai++ % 5) {
        case 0: x.Feuille = static_cast<uint8_t>(1 - x.Feuille); break;
        case 1: x.Digit = static_cast<char>(x.Digit + 1); break;
        case 2: x.Adresse += 1; break;
        case 3: x.Adresse += 1 << 24; break;
        default: {
          // The unkept bytes alone: nothing to write.
          uint8_t* octets = reinterpret_cast<uint8_t*>(&x);
          octets[2] ^= 0x55;
          octets[3] ^= 0x0F;
        }
      }
      EcrireBloc(0, B);
    }
    VerserEcrituresBlocs();
    std::vector<uint8_t> attendu(disque::TailleBloc);
    EncoderBloc(B, attendu.data());
    EXPECT_TRUE(test::LireOctets(d / NomFichierBlocs) == std::string(attendu.begin(), attendu.end()));
    TBloc lu;
    LireBloc(0, lu);
    ASSERT_EQ(lu.Arbre.NbNoeuds, n);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(lu.Arbre.Noeuds[i].Feuille, B.Arbre.Noeuds[i].Feuille) << i;
      EXPECT_EQ(lu.Arbre.Noeuds[i].Digit, B.Arbre.Noeuds[i].Digit) << i;
      EXPECT_EQ(lu.Arbre.Noeuds[i].Adresse, B.Arbre.Noeuds[i].Adresse) << i;
    }
  }
}
