// SPDX-License-Identifier: GPL-3.0-or-later
// The road's model: the lanes and arrows of the message chart decided from
// the events of a road, and the image as a tree with the nodes a correction
// added, changed or removed.
#include <gtest/gtest.h>

#include <string>

#include "engine/evenements.h"
#include "modeles/chemin_lisible.h"
#include "modeles/chemin_modele.h"
#include "tests_commun.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// ---------------------------------------------------------------------------
// The chart, from events made by hand.

TEvenement Ev(TTypeEvenement t, int serveur, bool oui = false) {
  TEvenement e;
  e.Type = t;
  e.Run = TRun::Chemin;
  e.Client = 2;
  e.Cle = "nab";
  e.Serveur = serveur;
  e.Oui = oui;
  return e;
}

TEvenement Image(int serveur, const char* chemin) {
  TEvenement e = Ev(TTypeEvenement::Image, serveur);
  e.Chemin = chemin;
  e.Feuille = 2;
  return e;
}
TEvenement Aller(int s, bool couvre) {
  TEvenement e = Ev(TTypeEvenement::Aller, s, couvre);
  e.Intervalle = {"_______", "m|"};
  return e;
}
TEvenement AlgoA(int s, int noeuds) {
  TEvenement e = Ev(TTypeEvenement::AlgoA, s, true);
  e.Noeuds = noeuds;
  e.NoeudsAvant = 2;
  e.NoeudsApres = 2 + noeuds;
  return e;
}
TEvenement Multicast(const char* cause, int s) {
  TEvenement e = Ev(TTypeEvenement::Multicast, s);
  e.Cause = cause;
  e.NumIntervalle = 1;
  e.Intervalle = {"m|", "r|"};
  return e;
}
TEvenement AlgoB(int s) {
  TEvenement e = Ev(TTypeEvenement::AlgoB, s);
  e.Chemin = "r";
  e.Noeuds = 2;
  e.NoeudsAvant = 4;
  e.NoeudsApres = 6;
  return e;
}

TEST(DiagrammeChemin, CouloirsEtFlechesDesTroisSortesDeChemin) {
  const struct {
    const char* nom;
    std::vector<TEvenement> evenements;
    const char* couloirs;
    const char* etapes;
    int fleches;
    int responsable;
  } cas[] = {
      // Algorithm A sends the client on to server 1.
      {"algorithme A",
       {Image(0, "||"), Aller(0, false), AlgoA(0, 2), Image(1, "||"), Aller(1, true),
        Ev(TTypeEvenement::Recherche, 1, true)},
       "Client 2 | Serveur 0 | Serveur 1",
       "1 note 0>0, 2 aller 0>1, 3 A 1>0, 4 note 0>0, 5 aller 0>2, 6 note 2>2",
       3, 1},
      // The found server comes after the lane of all the servers was made:
      // its lane goes before it, and the arrows already drawn follow.
      {"impasse",
       {Image(2, "||"), Aller(2, false), Ev(TTypeEvenement::Impasse, 2), Multicast("impasse", 1), AlgoB(1),
        Ev(TTypeEvenement::Recherche, 1, true)},
       "Client 2 | Serveur 2 | Serveur 1 | Tous les serveurs (0 à 6)",
       "1 note 0>0, 2 aller 0>1, 3 tous 0>3, 4 reponse 2>0, 5 B 2>0, 6 note 2>2",
       4, 1},
      {"feuille Nil",
       {Image(Nil, "m|"), Ev(TTypeEvenement::Nil, -1), Multicast("nil", 3), Ev(TTypeEvenement::Recherche, 3, false)},
       "Client 2 | Serveur 3 | Tous les serveurs (0 à 6)", "1 note 0>0, 2 tous 0>2, 3 reponse 1>0, 4 note 1>1", 2, 3},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    TChemin chemin;
    chemin.Evenements = c.evenements;
    const TDiagrammeChemin d = TDiagrammeChemin::Construire(chemin, 2, 6);
    EXPECT_EQ(Couloirs(d), c.couloirs);
    EXPECT_EQ(Etapes(d), c.etapes);
    EXPECT_EQ(d.NbFleches(), c.fleches);
    EXPECT_EQ(d.Responsable, c.responsable);
    // The sentences of the console, one per step, in order.
    std::vector<std::string> phrases;
    for (const TEtapeChemin& e : d.Etapes) phrases.push_back(e.Phrase);
    EXPECT_EQ(phrases, PhrasesDuChemin(chemin.Evenements));
  }
}

TEST(DiagrammeChemin, LibellesCourts) {
  TChemin chemin;
  TEvenement garde = Multicast("nil", 3);
  garde.NumIntervalle = 2;
  garde.Intervalle = {"n|", "|"};
  TEvenement rien = AlgoA(0, 0);
  rien.Oui = false;
  chemin.Evenements = {Image(Nil, "m|"), Aller(0, false), rien, AlgoA(0, 0), AlgoA(0, 4), garde, AlgoB(3),
                       Ev(TTypeEvenement::Recherche, 3, false)};
  const TDiagrammeChemin d = TDiagrammeChemin::Construire(chemin, 2, 0);
  const char* attendus[] = {"« m| » → Nil",        "« nab » ? hors de ]_______, m|]",
                            "A : rien de nouveau", "A : une feuille corrigée",
                            "A : 4 noeuds (2 → 6)", "répond ]n|, |] (gardé)",
                            "B : « r » +2",        "« nab » absente"};
  ASSERT_EQ(d.Etapes.size(), std::size(attendus));
  for (size_t i = 0; i < d.Etapes.size(); ++i) EXPECT_EQ(d.Etapes[i].Libelle, attendus[i]) << i;
}

// ---------------------------------------------------------------------------
// The image as a tree.

// The placed nodes written back as in the dumps, each followed by its mark:
// + added, ~ changed, - removed; * after the key's leaf.
std::string Marques(const TArbrePlace& t) {
  std::string r;
  for (size_t i = 1; i < t.Noeuds.size(); ++i) {
    const TNoeudPlace& n = t.Noeuds[i];
    if (!r.empty()) r += ' ';
    r += n.Feuille ? (n.Adresse == Nil ? std::string("Nil") : std::to_string(n.Adresse)) : std::string(1, n.Digit);
    r += n.Marque == TMarque::Ajoute ? "+" : n.Marque == TMarque::Modifie ? "~" : n.Marque == TMarque::Disparu ? "-" : "";
    if (n.Cle) r += '*';
  }
  return r;
}

TEST(ArbreChemin, PlaceLesFeuillesEnOrdreEtLesDigitsAuMilieu) {
  const TArbrePlace t = TArbrePlace::Placer(ArbreDe("a b d 4 Nil c 0 5 | 1"));
  struct Attendu {
    double x;
    int profondeur, parent;
    const char* chemin;
  };
  const Attendu attendus[] = {{1.75, 1, 0, "a"}, {0.5, 2, 1, "ab"}, {0, 3, 2, "abd"},  {0, 4, 3, "abd|"},
                              {1, 3, 2, "ab|"},  {2, 2, 1, "ac"},   {2, 3, 6, "ac|"},  {3, 2, 1, "a|"},
                              {4, 1, 0, "|"},    {4, 2, 9, "||"}};
  ASSERT_EQ(t.Noeuds.size(), std::size(attendus) + 1);
  EXPECT_EQ(t.NbFeuilles, 5);
  EXPECT_EQ(t.Profondeur, 4);
  EXPECT_EQ(t.Noeuds[0].X, (1.75 + 4) / 2);
  for (size_t i = 0; i < std::size(attendus); ++i) {
    SCOPED_TRACE(i + 1);
    const TNoeudPlace& n = t.Noeuds[i + 1];
    EXPECT_EQ(n.Indice, static_cast<int>(i + 1));
    EXPECT_EQ(n.X, attendus[i].x);
    EXPECT_EQ(n.Profondeur, attendus[i].profondeur);
    EXPECT_EQ(n.Parent, attendus[i].parent);
    EXPECT_EQ(n.Chemin, attendus[i].chemin);
  }
}

// A trie that is not well formed is drawn up to the walk's stop: a node
// after a leaf at the root, a digit below ten others.
TEST(ArbreChemin, ArbreMalFormeDessineJusquALArret) {
  const struct {
    const char* arbre;
    size_t places;
    int profondeur;
  } cas[] = {
      {"0 m 1 | 2", 1, 1},
      {"a b c d e f g h i j k 1 2 3 4 5 6 7 8 9 10 11 12", 10, 10},
      {"a b c d e f g h i j 1 2 3 4 5 6 7 8 9 10 11", 21, 11},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.arbre);
    const TArbrePlace t = TArbrePlace::Placer(ArbreDe(c.arbre));
    EXPECT_EQ(t.Noeuds.size(), c.places + 1);
    EXPECT_EQ(t.Profondeur, c.profondeur);
  }
}

// The corrections of the worked examples of the two algorithms.
TEST(ArbreChemin, NoeudsAjoutesModifiesEtDisparus) {
  const struct {
    const char *avant, *apres, *cle, *marquesAvant, *marquesApres;
  } cas[] = {
      // Algorithm A, the client at '|' 0 and server 0 split on 'm'.
      {"| 0", "m 0 | 1", "t", "| 0~*", "m+ 0+ | 1~*"},
      // Algorithm A, server 2 split on 'f': a new subtree, a leaf redirected.
      {"m 2 | 1", "f 2 m 4 | 1", "g", "m 2~* | 1", "f+ 2+ m 4~* | 1"},
      // Algorithm B, a path with a Nil leaf.
      {"a c 0 5 | 1", "a b d 4 Nil c 0 5 | 1", "abe", "a c 0* 5 | 1", "a b+ d+ 4+ Nil+* c 0 5 | 1"},
      // Algorithm A replacing a part of the image (nodes removed).
      {"a b 1 c 2 3 | 4", "a 3 | 4", "ab", "a b- 1-* c- 2- 3 | 4", "a 3* | 4"},
      // No correction.
      {"m 0 | 1", "m 0 | 1", "n", "m 0 | 1*", "m 0 | 1*"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.apres);
    TArbrePlace a = TArbrePlace::Placer(ArbreDe(c.avant)), b = TArbrePlace::Placer(ArbreDe(c.apres));
    MarquerChangements(a, b);
    a.MarquerCle(c.cle);
    b.MarquerCle(c.cle);
    EXPECT_EQ(Marques(a), c.marquesAvant);
    EXPECT_EQ(Marques(b), c.marquesApres);
  }
}

}  // namespace
