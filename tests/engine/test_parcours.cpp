// SPDX-License-Identifier: GPL-3.0-or-later
// The node stack, the path string and the trie walk.
#include <gtest/gtest.h>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/noms_fichiers.h"
#include "engine/parcours.h"
#include "tests_commun.h"

using namespace balsorine;
using balsorine::test::ArbreDe;

namespace {

struct CasParcours {
  const char* arbre;
  const char* cle;
  int indD, indM;
  const char* cheminSup;
  const char* cheminInf;
};

TEST(Parcours, TrouveLaFeuilleEtSesBornes) {
  const CasParcours cas[] = {
      {"| 0", "abc", 1, 2, "||", "_"},
      {"| 0", "zzzzzzz", 1, 2, "||", "_"},
      {"m 0 | 1", "zz", 3, 4, "||", "m|"},
      {"m 0 | 1", "m", 1, 2, "m|", "_"},
      {"m 0 | 1", "ma", 1, 2, "m|", "_"},   // extends the path: every letter is below '|'
      {"m _ 0 1 | 2", "m", 1, 3, "m_|", "_"},  // compared unpadded: 'm' < 'm_|'
      {"m _ 0 1 | 2", "maa", 1, 4, "m|", "m_|"},
      {"a b 0 c 1 2 | 3", "ac", 1, 5, "ac|", "ab|"},
      {"a b 0 c 1 2 | 3", "ad", 1, 6, "a|", "ac|"},
      {"a b 0 c 1 2 | 3", "b", 7, 8, "||", "a|"},
  };
  for (const auto& c : cas) {
    test::DossierTemporaire d;
    const TArbre T = ArbreDe(c.arbre);
    int IndD = 0, IndM = 0;
    std::string Sup, Inf;
    ParcoursArbre(T.Noeuds, c.cle, IndD, IndM, Sup, Inf);
    EXPECT_EQ(IndD, c.indD) << c.arbre << " / " << c.cle;
    EXPECT_EQ(IndM, c.indM) << c.arbre << " / " << c.cle;
    EXPECT_EQ(Sup, c.cheminSup) << c.arbre << " / " << c.cle;
    EXPECT_EQ(Inf, c.cheminInf) << c.arbre << " / " << c.cle;
    EXPECT_EQ(Chemin(Etat.Pile), Sup);  // the stack holds the leaf's path
  }
}

TEST(Parcours, PrefixeCommunEtDivergence) {
  test::DossierTemporaire d;
  struct {
    const char* arbre;
    const char* cle;  // walked first: leaves the stack on the path
    const char* C;
    int prefixe;
    bool estPrefixe;
    int indice;  // node of the stack digit where the path leaves C
  } cas[] = {
      {"m a 0 1 | 2", "ma", "mab", 2, true, 0},
      {"m a 0 1 | 2", "ma", "ma", 2, true, 0},
      {"m a 0 1 | 2", "ma", "mae", 2, true, 0},
      {"| 0", "m", "m", 0, false, 1},
      {"m a b 0 1 2 | 3", "mab", "maa", 2, false, 3},
  };
  for (const auto& c : cas) {
    const TArbre T = ArbreDe(c.arbre);
    int IndD, IndM;
    std::string Sup, Inf;
    ParcoursArbre(T.Noeuds, c.cle, IndD, IndM, Sup, Inf);
    int N = -1;
    PrefixeCommun(Chemin(Etat.Pile), c.C, N);
    EXPECT_EQ(N, c.prefixe) << c.arbre << " " << c.C;
    bool Prefixe = false;
    int Indice = -7;
    DivergencePile(Chemin(Etat.Pile), c.C, Prefixe, Indice);
    EXPECT_EQ(Prefixe, c.estPrefixe) << c.arbre << " " << c.C;
    const int attendu = c.estPrefixe ? -7 : c.indice;  // left unchanged when a prefix
    EXPECT_EQ(Indice, attendu) << c.arbre << " " << c.C;
  }
}

// A stack fault writes its trace line, closes the trace and stops.
TEST(Parcours, FautesDePile) {
  struct {
    const char* nom;
    void (*faute)();
    const char* ligne;
    const char* boite;
  } cas[] = {
      {"saturée",
       [] {
         // A path of 11 digits.
         const TArbre T = ArbreDe("a a a a a a a a a a a 0 1 2 3 4 5 6 7 8 9 10 | 11");
         int d, m;
         std::string s, i;
         ParcoursArbre(T.Noeuds, "a", d, m, s, i);
       },
       " Pile saturée", "Pile saturé"},
      {"vide",
       [] {
         TPile P;
         InitialiserPile(P);
         TElementPile E;
         Depiler(P, E);
       },
       " Pile vide", "Pile vide"},
  };
  for (const auto& c : cas) {
    test::DossierTemporaire d;
    Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
    Etat.FichierTrace.Ligne("avant");
    std::vector<std::string> hook;
    Etat.Signaler = [&](const std::string& s) { hook.push_back(s); };
    try {
      c.faute();
      ADD_FAILURE() << c.nom << ": no stop";
    } catch (const ArretFatal& e) {
      EXPECT_EQ(e.TexteBoite, c.boite);
    }
    EXPECT_FALSE(Etat.FichierTrace.Ouvert());
    EXPECT_TRUE(hook.empty());  // stack faults name no hook message
    EXPECT_EQ(test::LireLignes(d / NomTraceExecution), (std::vector<std::string>{"avant", VersCp1252(c.ligne)}));
  }
}

TEST(Parcours, PileDeDixChiffresSuffit) {
  test::DossierTemporaire d;
  const TArbre T = ArbreDe("a a a a a a a a a a 0 1 2 3 4 5 6 7 8 9 | 10");
  int IndD, IndM;
  std::string Sup, Inf;
  ParcoursArbre(T.Noeuds, "aaaaaaaaaa", IndD, IndM, Sup, Inf);
  EXPECT_EQ(IndM, 11);
  EXPECT_EQ(Sup, "aaaaaaaaaa|");
}

}  // namespace

// The preorder walk: each node with its depth and path, in order, and the
// two stops at the node where the stack would overflow or run dry.
TEST(Parcours, ParcoursPreordreNoeudParNoeud) {
  struct Cas {
    const char* arbre;
    const char* attendu;  // per node "index:depth:path", blank-separated
    TParcoursPreordre::TArret arret;
    int profondeurFinale;
    int debut = 1;  // the first node walked
  };
  using A = TParcoursPreordre::TArret;
  const Cas cas[] = {
      {"| 0", "1:1:| 2:1:||", A::Aucun, 0},
      {"a b 0 c 1 2 | 3", "1:1:a 2:2:ab 3:2:ab| 4:2:ac 5:2:ac| 6:1:a| 7:1:| 8:1:||", A::Aucun, 0},
      // A leaf with no digit above it: the next node is not walked.
      {"0 a 1", "1:0:|", A::PileVide, 0},
      {"a 0 1 b 2", "1:1:a 2:1:a| 3:0:|", A::PileVide, 0},
      // The last leaf with no digit above it stops too: the stop comes
      // before the end of the nodes.
      {"a 0 1", "1:1:a 2:1:a| 3:0:|", A::PileVide, 0},
      // Digits left open at the end of the nodes.
      {"a b 0", "1:1:a 2:2:ab 3:2:ab|", A::Aucun, 1},
      // Ten digits fit, again after a leaf; the eleventh is the overflow.
      {"a b c d e f g h i j 0 k",
       "1:1:a 2:2:ab 3:3:abc 4:4:abcd 5:5:abcde 6:6:abcdef 7:7:abcdefg 8:8:abcdefgh "
       "9:9:abcdefghi 10:10:abcdefghij 11:10:abcdefghij| 12:10:abcdefghik",
       A::Aucun, 10},
      {"a b c d e f g h i j k 0",
       "1:1:a 2:2:ab 3:3:abc 4:4:abcd 5:5:abcde 6:6:abcdef 7:7:abcdefg 8:8:abcdefgh "
       "9:9:abcdefghi 10:10:abcdefghij",
       A::PileSaturee, 10},
      // From a node inside the trie, with an empty path there.
      {"a 0 b 1 2", "3:1:b 4:1:b| 5:0:|", A::PileVide, 0, 3},
      {"a b 0 1 c 2 3 | 4", "5:1:c 6:1:c| 7:0:|", A::PileVide, 0, 5},
      {"a b 0 1 c 2 d 3 4", "5:1:c 6:1:c| 7:1:d 8:1:d| 9:0:|", A::PileVide, 0, 5},
      {"a b 0 1 c d 2 3", "5:1:c 6:2:cd 7:2:cd| 8:1:c|", A::Aucun, 0, 5},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.arbre);
    const TArbre T = ArbreDe(c.arbre);
    TParcoursPreordre w(T.Noeuds, T.NbNoeuds, c.debut);
    std::string vu;
    while (w.Suivant()) {
      if (!vu.empty()) vu += ' ';
      vu += std::to_string(w.Indice()) + ":" + std::to_string(w.Profondeur()) + ":" + std::string(w.Chemin());
      EXPECT_EQ(w.Feuille(), T.Noeuds[w.Indice()].EstFeuille());
      if (w.Profondeur() > 0) {
        EXPECT_EQ(T.Noeuds[w.IndiceDigit(w.Profondeur())].Digit, w.Chemin()[w.Profondeur() - 1]);
      }
    }
    EXPECT_EQ(vu, c.attendu);
    EXPECT_EQ(w.Arret(), c.arret);
    EXPECT_EQ(w.Profondeur(), c.profondeurFinale);
  }
}
