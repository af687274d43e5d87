// SPDX-License-Identifier: GPL-3.0-or-later
// The trie walk that passes whole subtrees gives, on every trie and key, what
// the walk one node at a time gives: the same leaf, bounds and stack, and the
// same fatal stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/erreurs.h"
#include "engine/noms_fichiers.h"
#include "engine/parcours.h"
#include "tests_commun.h"

using namespace balsorine;
using balsorine::test::ArbreDe;

namespace {

struct Resultat {
  int IndD = -9, IndM = -9;
  std::string Sup, Inf, Pile, Arret;
};

// One walk of either kind; the stack as its digits and node indices up to
// Sommet (what lies above Sommet is not meaningful).
template <typename Marche>
Resultat Marcher(Marche marche, const TNoeuds& N, std::string_view cle) {
  Resultat r;
  try {
    marche(N, cle, r.IndD, r.IndM, r.Sup, r.Inf);
  } catch (const ArretFatal& e) {
    r.Arret = e.TexteBoite;
  }
  for (int k = 1; k <= Etat.Pile.Sommet; ++k)
    r.Pile += std::string(1, Etat.Pile.Elements[k].Digit) + std::to_string(Etat.Pile.Elements[k].Indice) + " ";
  return r;
}

void Attendre(const Resultat& vite, const Resultat& pas, const std::string& ou) {
  EXPECT_EQ(vite.Arret, pas.Arret) << ou;
  if (!pas.Arret.empty()) return;
  EXPECT_EQ(vite.IndD, pas.IndD) << ou;
  EXPECT_EQ(vite.IndM, pas.IndM) << ou;
  EXPECT_EQ(vite.Sup, pas.Sup) << ou;
  EXPECT_EQ(vite.Inf, pas.Inf) << ou;
  EXPECT_EQ(vite.Pile, pas.Pile) << ou;
}

// The fast walk, and the walk of an image when one is given (its starts kept
// from the walks before), against the step-by-step walk.
void Comparer(const TNoeuds& N, std::string_view cle, const std::string& quoi, TArbre* image = nullptr) {
  // All start from the same stack, as left by an earlier walk.
  const TPile avant = Etat.Pile;
  const Resultat pas = Marcher(ParcoursArbrePasAPas, N, cle);
  Etat.Pile = avant;
  const std::string ou = quoi + " / clé « " + std::string(cle) + " »";
  Attendre(Marcher(ParcoursArbre, N, cle), pas, ou);
  if (image == nullptr) return;
  Etat.Pile = avant;
  auto parImage = [image](const TNoeuds&, std::string_view c, int& d, int& m, std::string& s, std::string& i) {
    ParcoursImage(*image, c, d, m, s, i);
  };
  Attendre(Marcher(parImage, N, cle), pas, ou + " (image)");
}

// Nodes a random trie may hold, with room left to close its open digits.
constexpr int Budget = 1500;

// A well-formed random trie: each digit node is followed by the subtrees of
// its children, then the leaf that closes it; the top level ends with '|'.
// Children's digits are drawn from `digits`, sorted or not.
void Sous(std::mt19937& g, TArbre& T, int profondeur, int maxProfondeur, const std::string& digits, bool tries) {
  std::uniform_int_distribution<int> nb(0, profondeur >= maxProfondeur ? 0 : 3);
  std::string enfants;
  for (int k = nb(g); k > 0; --k) enfants.push_back(digits[g() % digits.size()]);
  if (tries) std::sort(enfants.begin(), enfants.end());
  for (const char c : enfants) {
    if (T.NbNoeuds + 2 * (maxProfondeur + 1) >= Budget) break;
    T.Noeuds[++T.NbNoeuds] = NoeudDigit(c);
    Sous(g, T, profondeur + 1, maxProfondeur, digits, tries);
    T.Noeuds[++T.NbNoeuds] = NoeudFeuille(static_cast<int32_t>(g() % 50) - 1);
  }
}

TArbre ArbreAuHasard(std::mt19937& g, int maxProfondeur, const std::string& digits, bool tries) {
  TArbre T;
  std::uniform_int_distribution<int> hauts(1, 12);
  for (int k = hauts(g); k > 0 && T.NbNoeuds + 2 * (maxProfondeur + 1) < Budget; --k) {
    T.Noeuds[++T.NbNoeuds] = NoeudDigit(digits[g() % digits.size()]);
    Sous(g, T, 1, maxProfondeur, digits, tries);
    T.Noeuds[++T.NbNoeuds] = NoeudFeuille(0);
  }
  T.Noeuds[++T.NbNoeuds] = NoeudDigit(Barre);
  Sous(g, T, 1, maxProfondeur, digits, tries);
  T.Noeuds[++T.NbNoeuds] = NoeudFeuille(1);
  return T;
}

std::string CleAuHasard(std::mt19937& g, const std::string& alphabet) {
  std::string k;
  for (int n = static_cast<int>(g() % 8); n > 0; --n) k.push_back(alphabet[g() % alphabet.size()]);
  return k;
}

}  // namespace

TEST(ParcoursRapide, CommeLePasAPasSurDesArbresAuHasard) {
  test::DossierTemporaire d;
  Etat.FichierTrace.Creer(d / NomTraceExecution);
  std::mt19937 g(20261222);
  // Letters, the two marks and bytes around them; keys of the runs (letters)
  // and keys typed in a range query (marks, '{', '}', a high byte).
  const std::string lettres = "abcmnyz", marques = "_abmz{|}\xE9";
  struct {
    const char* quoi;
    int profondeur;
    std::string digits;
    bool tries;
  } genres[] = {
      {"lettres triées", 6, "abcdmnxyz", true},
      {"lettres et marques triées", 6, "_abmyz|", true},
      {"lettres dans le désordre", 6, "abcmz", false},
      {"octets au-delà de '|'", 5, "am|}~\xE9", false},
      {"chemins au-delà de 10 chiffres", 14, "abmz", true},
  };
  for (const auto& genre : genres)
    for (int a = 0; a < 150; ++a) {
      TArbre T = ArbreAuHasard(g, genre.profondeur, genre.digits, genre.tries);
      const std::string quoi = std::string(genre.quoi) + " " + test::TexteArbre(T);
      for (int k = 0; k < 40; ++k) Comparer(T.Noeuds, CleAuHasard(g, k % 2 ? lettres : marques), quoi, &T);
      if (HasFailure()) return;
    }
}

TEST(ParcoursRapide, CommeLePasAPasSurLesArbresParticuliers) {
  test::DossierTemporaire d;
  Etat.FichierTrace.Creer(d / NomTraceExecution);
  const char* arbres[] = {
      "| 0",
      "m 0 | 1",
      "m _ 0 1 | 2",
      "a b 0 c 1 2 | 3",
      "a b c d e f g h i j 0 1 2 3 4 5 6 7 8 9 | 10",       // a path of 10 digits
      "a b c d e f g h i j k 0 1 2 3 4 5 6 7 8 9 10 | 11",  // 11: the stack is full
      "a 0 1 | 2",                                          // a leaf with an empty stack
      "a 0 1 b 0 | 2",
      "| a 0 1",  // the last leaf is not at depth 1
  };
  const char* cles[] = {"", "a", "aa", "abcdefg", "abcdefghijk", "b", "m", "ma", "m_", "mzz", "zzzzzzz", "|", "||",
                        "}", "\xE9"};
  for (const char* a : arbres) {
    TArbre T = ArbreDe(a);
    for (const char* c : cles) Comparer(T.Noeuds, c, a, &T);
  }
}

TEST(ParcoursRapide, CommeLePasAPasJusquAuDernierNoeud) {
  // Tries that fill the 2000 nodes, the subtrees passed reaching the last
  // nodes of the array whatever their alignment.
  test::DossierTemporaire d;
  Etat.FichierTrace.Creer(d / NomTraceExecution);
  struct {
    std::string motif, fin;
  } genres[] = {{"a 0 ", "| 1"}, {"a b 0 1 ", "| a 0 1"}, {"a b 0 1 ", "| a b 0 1 2"}, {"a 0 ", "| a b c 0 1 2 3"}};
  for (const auto& g : genres) {
    const int nMotif = static_cast<int>(ArbreDe(g.motif).NbNoeuds), nFin = static_cast<int>(ArbreDe(g.fin).NbNoeuds);
    std::string texte;
    for (int k = 0; k < (MaxNoeuds - nFin) / nMotif; ++k) texte += g.motif;
    texte += g.fin;
    TArbre T = ArbreDe(texte);
    ASSERT_GT(T.NbNoeuds, MaxNoeuds - nMotif);
    for (const char* c : {"", "a", "ab", "b", "zz", "|", "|a", "|b", "}", "zz", "a"})
      Comparer(T.Noeuds, c, g.motif + "... " + g.fin, &T);
  }
}

TEST(ParcoursRapide, LesDebutsDUneImageSuiventSesChangements) {
  // An image walked far enough to know all its top-level starts, then given
  // other nodes in place: reported by ImageChangee from the first node that
  // differs, or not reported at all with a node count that changes.
  test::DossierTemporaire d;
  Etat.FichierTrace.Creer(d / NomTraceExecution);
  struct {
    const char* avant;
    const char* apres;
    int depuis;  // 0: no call
  } cas[] = {
      {"a 0 c 1 e 2 g 3 | 4", "a 0 b 0 1 c 1 e 2 g 3 | 4", 3},           // a subtree grows
      {"a 0 c 1 e 2 g 3 | 4", "a 0 b 5 c 1 e 2 g 3 | 4", 3},             // a subtree comes in
      {"a 0 b 5 c 1 e 2 g 3 | 4", "a 0 c 1 e 2 g 3 | 4", 3},             // one goes
      {"a 0 c 1 e 2 g 3 | 4", "a 0 c d 1 2 e 2 g 3 | 4", 4},             // deeper, same starts before
      {"a 0 c 1 e 2 g 3 | 4", "a 0 c 1 e f 2 3 g 3 | 4", 0},             // unreported, node count changed
      {"a b 0 1 c 1 e 2 | 4", "a 0 b 0 c 1 e 2 | 4", 1},                 // same count, other shape
  };
  const char* cles[] = {"a", "b", "ba", "c", "cz", "d", "e", "ef", "f", "g", "h", "zz"};
  // Each reported change both ways: all starts after Depuis dropped, or,
  // the change lying within the top-level subtree at Depuis, the later
  // starts kept and moved (the algorithms' changes are of that kind).
  for (const bool dans : {false, true}) {
    for (const auto& c : cas) {
      if (dans && c.depuis == 0) continue;
      TArbre T = ArbreDe(c.avant);
      for (const char* k : cles) Comparer(T.Noeuds, k, c.avant, &T);
      const TArbre apres = ArbreDe(c.apres);
      for (int i = 1; i <= apres.NbNoeuds; ++i) T.Noeuds[i] = apres.Noeuds[i];
      T.NbNoeuds = apres.NbNoeuds;
      if (c.depuis != 0) (dans ? ImageChangeeDans : ImageChangee)(T, c.depuis);
      const std::string quoi = std::string(c.avant) + " -> " + c.apres + (dans ? " (dans)" : "");
      for (const char* k : cles) Comparer(T.Noeuds, k, quoi, &T);
    }
  }
}

// A change within one top-level subtree keeps the starts of those after
// it, moved by the change of the node count, and finds those of the
// changed part again; at a fault in the changed part the starts stop where
// it begins.
TEST(ParcoursRapide, UnChangementDansUnSousArbreGardeLesDebutsSuivants) {
  test::DossierTemporaire d;
  Etat.FichierTrace.Creer(d / NomTraceExecution);
  auto debuts = [](const TArbre& T) {
    std::vector<int> v;
    for (int k = 0; k < T.Debuts.Nb; ++k) v.push_back(T.Debuts.Debut[k]);
    return v;
  };
  auto remplacer = [](TArbre& T, const char* nouveau) {
    const TArbre n = ArbreDe(nouveau);
    for (int i = 1; i <= n.NbNoeuds; ++i) T.Noeuds[i] = n.Noeuds[i];
    T.NbNoeuds = n.NbNoeuds;
  };
  const struct {
    const char* apres;
    int depuis;
    std::vector<int> attendus;
  } cas[] = {
      {"a 0 b 5 c d 1 2 e 2 g 3 | 4", 3, {1, 3, 5, 9, 11, 13}},  // a subtree comes in, the next one grows
      {"a 0 e 2 g 3 | 4", 3, {1, 3, 5, 7}},                      // the subtree at 3 goes
      {"a 0 c 1 1 e 2 g 3 | 4", 3, {1, 3, 5}},                   // a leaf with an empty stack at 5: no further
  };
  for (const auto& c : cas) {
    TArbre T = ArbreDe("a 0 c 1 e 2 g 3 | 4");
    Comparer(T.Noeuds, "zz", "avant", &T);  // every start found
    ASSERT_EQ(debuts(T), (std::vector<int>{1, 3, 5, 7, 9}));
    remplacer(T, c.apres);
    ImageChangeeDans(T, c.depuis);
    EXPECT_EQ(debuts(T), c.attendus) << c.apres;
    for (const char* k : {"a", "b", "c", "cd", "d", "e", "f", "g", "h", "zz"}) Comparer(T.Noeuds, k, c.apres, &T);
  }
}
