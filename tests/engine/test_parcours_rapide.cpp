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

// The fast walk, and the two walks of the same trie held as a client's
// image when one is given, against the step-by-step walk.
void Comparer(const TNoeuds& N, std::string_view cle, const std::string& quoi, const TArbre* arbre = nullptr) {
  // All start from the same stack, as left by an earlier walk.
  const TPile avant = Etat.Pile;
  const Resultat pas = Marcher(ParcoursArbrePasAPas, N, cle);
  Etat.Pile = avant;
  const std::string ou = quoi + " / clé « " + std::string(cle) + " »";
  Attendre(Marcher(ParcoursArbre, N, cle), pas, ou);
  if (arbre == nullptr) return;
  const TImage image = *arbre;
  Etat.Pile = avant;
  auto parImage = [&image](const TNoeuds&, std::string_view c, int& d, int& m, std::string& s, std::string& i) {
    ParcoursImage(image, c, d, m, s, i);
  };
  Attendre(Marcher(parImage, N, cle), pas, ou + " (image)");
  Etat.Pile = avant;
  auto imagePasAPas = [&image](const TNoeuds&, std::string_view c, int& d, int& m, std::string& s, std::string& i) {
    ParcoursImagePasAPas(image, c, d, m, s, i);
  };
  Attendre(Marcher(imagePasAPas, N, cle), pas, ou + " (image pas à pas)");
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
