// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/parcours.h"

#include <cstring>

#include "engine/erreurs.h"
#include "engine/etat.h"

namespace balsorine {

int MaxPileEnVigueur() { return Etat.Limites.MaxPile; }

void InitialiserPile(TPile& P) { P.Sommet = 0; }
bool PileVide(const TPile& P) { return P.Sommet == 0; }
bool PilePleine(const TPile& P) { return P.Sommet == Etat.Limites.MaxPile; }

void ArretPileSaturee() { Arreter({.LigneTrace = " Pile saturée", .TexteBoite = "Pile saturé"}); }

void ArretPileVide() { Arreter({.LigneTrace = " Pile vide", .TexteBoite = "Pile vide"}); }

void Empiler(TPile& P, TElementPile E) {
  if (PilePleine(P)) ArretPileSaturee();
  P.Sommet += 1;
  P.Elements[P.Sommet] = E;
}

void Depiler(TPile& P, TElementPile& E) {
  if (PileVide(P)) ArretPileVide();
  E = P.Elements[P.Sommet];
  P.Sommet -= 1;
}

int PremierIndice(const TPile& P) { return P.Elements[1].Indice; }

std::string Chemin(const TPile& P) {
  std::string s;
  s.reserve(static_cast<size_t>(P.Sommet) + 1);
  for (int i = 1; i <= P.Sommet; ++i) s.push_back(P.Elements[i].Digit);
  s.push_back(Barre);
  return s;
}

namespace {
// a <= b, byte by byte, a proper prefix first. Written out because the
// bounds are short and most comparisons end at the first byte.
inline bool InferieurOuEgal(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t k = 0; k < n; ++k) {
    const auto x = static_cast<unsigned char>(a[k]);
    const auto y = static_cast<unsigned char>(b[k]);
    if (x != y) return x < y;
  }
  return a.size() <= b.size();
}
}  // namespace

namespace {

template <typename TCellules>
void PasAPas(const TCellules& Noeuds, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
             std::string& CheminInf) {
  // The stack follows the walk's path, as the split and DivergencePile
  // read it afterwards.
  TPile& P = Etat.Pile;
  InitialiserPile(P);
  using TMarche = TParcoursPreordreDe<TCellules>;
  TMarche w(Noeuds, Noeuds.Taille());
  char inf[PlafondPile + 1];  // the bound of the leaf passed last
  size_t nInf = 0;        // 0: none yet
  for (;;) {
    if (!w.Suivant()) {
      if (w.Arret() == TMarche::TArret::PileSaturee) ArretPileSaturee();
      // After a leaf with no digit above it (or past the last node, in a
      // trie with no last leaf).
      ArretPileVide();
    }
    P.Sommet = w.Profondeur();
    if (!w.Feuille()) {
      P.Elements[P.Sommet] = TElementPile{w.Noeud().Digit, w.Indice()};
      continue;
    }
    const std::string_view B = w.Chemin();
    // The last leaf, bound "||", is above every key made of letters; a key
    // above it (a mark or a byte above '|', typed in a range query) belongs
    // to it too, rather than walking past the end of the trie.
    if (B == "||" || InferieurOuEgal(Cle, B)) {
      IndM = w.Indice();
      IndD = PremierIndice(P);
      CheminSup.assign(B);
      if (nInf == 0) {
        CheminInf.assign(1, Souligne);
      } else {
        CheminInf.assign(inf, nInf);
      }
      return;
    }
    std::memcpy(inf, B.data(), B.size());
    nInf = B.size();
  }
}

// Passing the subtree of a digit whose first cell after it is i: true when
// a leaf closes the digit (i the cell after it), false when a path would
// pass lim more digits or the cells end first. Over a flat array, cell by
// cell; over an image's pages, with their summaries.
bool Passer(const TNoeuds& Noeuds, int& i, int lim) {
  const TNoeud* const debut = Noeuds.Donnees();
  const TNoeud* const p = debut + (i - 1);
  const TNoeud* const fin = debut + Noeuds.Taille();
  if (p > fin) return false;
  const TNoeud* const apres = FinSousArbrePlat(p, fin, static_cast<unsigned>(lim));
  if (!apres) return false;
  i = static_cast<int>(apres - debut) + 1;
  return true;
}

// Passing the siblings below y from the digit at cell i, the walk standing
// on their parent's level, paths limited to lim digits below it: true with
// i the cell where the walk goes on and dernier the digit of the last
// sibling passed. Over a flat array, the one at i only (the walk comes
// back for the next); over an image, all of them in one search (its
// top-level starts or its page summaries, engine/image.h).
bool PasserFreres(const TNoeuds& Noeuds, int& i, unsigned char, int lim, char& dernier) {
  dernier = Noeuds[i].Digit;
  ++i;
  return Passer(Noeuds, i, lim - 1);
}

bool PasserFreres(const TCellulesImage& Noeuds, int& i, unsigned char y, int lim, char& dernier) {
  return Noeuds.PasserFreres(i, y, lim, dernier);
}

// The walk for a key whose bytes all sort below '|' (every key the runs
// make), over a trie with no fault on the way to its leaf. It gives what
// the step-by-step walk gives, without comparing a bound at every leaf:
//
// While the digits on the stack spell the key's first d characters, the
// next digit c decides:
//  - c below the key's character d: every bound of the subtree rooted at c
//    is below the key, so the subtree is passed by counting its depth
//    alone, down to the leaf that pops c; that leaf's bound, the key's
//    first d characters, c and '|', is the one passed last. Over an
//    image every next sibling below the key's character is passed
//    in the same search, and the last one's leaf is the one passed last;
//  - c equal to it: one more character matched;
//  - c above it, or the key used up: the first leaf below is the one
//    (its bound is above the key, or the key is a prefix of it).
// A leaf met while the stack spells the key's start is the one too: its
// bound is that start followed by '|', above the key's next character.
//
// False, with Etat.Pile and the results untouched, on what the
// step-by-step walk must handle itself: a path of more than MaxPile digits
// (its fatal stop), a leaf with an empty stack, a walk past the trie's last cell.
template <typename TCellules>
bool ParcoursRapide(const TCellules& Noeuds, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                    std::string& CheminInf) {
  // The digits pushed and kept, 1..d, and their node indices: plain arrays
  // left uninitialised, as a walk only reads what it wrote (a stack of
  // TElementPile would be cleared at every walk).
  char digits[PlafondPile + 1];
  int32_t indices[PlafondPile + 1];
  const int maxPile = Etat.Limites.MaxPile;
  const int maxNoeuds = Noeuds.Taille();
  int d = 0;
  // The leaf passed last: the key's first dInf characters, digitInf, '|'.
  int dInf = -1;
  char digitInf = 0;
  const auto n = static_cast<int>(Cle.size());
  int i = 1;
  bool trouve = false;  // the first leaf from here is the one
  for (;;) {
    if (i > maxNoeuds) return false;
    const TNoeud& noeud = Noeuds[i];
    if (noeud.Feuille != 0) {
      if (d == 0) return false;
      break;
    }
    if (d == maxPile) return false;
    const char c = noeud.Digit;
    ++d;
    digits[d] = c;
    indices[d] = i;
    ++i;
    if (trouve || d > n) {
      trouve = true;
      continue;
    }
    const auto x = static_cast<unsigned char>(c), y = static_cast<unsigned char>(Cle[d - 1]);
    if (x == y) continue;
    if (x > y) {
      trouve = true;
      continue;
    }
    // Pass the subtree rooted at c, its nodes up to the leaf that closes
    // c, and over an image the siblings after it below the key's character.
    int j = i - 1;
    char dernier = c;
    if (!PasserFreres(Noeuds, j, y, maxPile - d + 2, dernier)) return false;
    i = j;
    --d;
    dInf = d;
    digitInf = dernier;
  }
  IndM = i;
  IndD = indices[1];
  TPile& P = Etat.Pile;
  P.Sommet = d;
  CheminSup.resize(static_cast<size_t>(d) + 1);
  for (int k = 1; k <= d; ++k) {
    P.Elements[k] = TElementPile{digits[k], indices[k]};
    CheminSup[static_cast<size_t>(k - 1)] = digits[k];
  }
  CheminSup[static_cast<size_t>(d)] = Barre;
  if (dInf < 0) {
    CheminInf.assign(1, Souligne);
  } else {
    const auto l = static_cast<size_t>(dInf);
    CheminInf.resize(l + 2);
    Cle.copy(CheminInf.data(), l);
    CheminInf[l] = digitInf;
    CheminInf[l + 1] = Barre;
  }
  return true;
}

// True when every byte of the key sorts below '|': the keys the fast walk takes.
bool Lettres(std::string_view Cle) {
  bool lettres = true;
  for (const char c : Cle) lettres &= static_cast<unsigned char>(c) < static_cast<unsigned char>(Barre);
  return lettres;
}

}  // namespace

void ParcoursArbrePasAPas(const TNoeuds& Noeuds, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                          std::string& CheminInf) {
  PasAPas(Noeuds, Cle, IndD, IndM, CheminSup, CheminInf);
}

void ParcoursArbre(const TNoeuds& Noeuds, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                   std::string& CheminInf) {
  if (Lettres(Cle) && ParcoursRapide(Noeuds, Cle, IndD, IndM, CheminSup, CheminInf)) return;
  PasAPas(Noeuds, Cle, IndD, IndM, CheminSup, CheminInf);
}

void ParcoursImage(const TImage& A, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                   std::string& CheminInf) {
  if (Lettres(Cle) && ParcoursRapide(A.Noeuds, Cle, IndD, IndM, CheminSup, CheminInf)) return;
  PasAPas(A.Noeuds, Cle, IndD, IndM, CheminSup, CheminInf);
}

void ParcoursImagePasAPas(const TImage& A, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                          std::string& CheminInf) {
  PasAPas(A.Noeuds, Cle, IndD, IndM, CheminSup, CheminInf);
}

namespace {
// S without its final '|': the stack's digits.
std::string_view Coupee(std::string_view S) {
  const size_t n = Chemin(Etat.Pile).size();
  return S.substr(0, n > 0 ? n - 1 : 0);
}
}  // namespace

void PrefixeCommun(std::string_view S, std::string_view C, int& N) {
  S = Coupee(S);
  N = 0;
  while (static_cast<size_t>(N) < S.size() && static_cast<size_t>(N) < C.size() && S[N] == C[N]) ++N;
}

void DivergencePile(std::string_view S, std::string_view C, bool& Prefixe, int& Indice) {
  S = Coupee(S);
  if (C.substr(0, S.size()) == S && S.size() <= C.size()) {
    Prefixe = true;
    return;
  }
  Prefixe = false;
  size_t p = 0;
  while (p < S.size() && p < C.size() && S[p] == C[p]) ++p;
  Indice = Etat.Pile.Elements[static_cast<int>(p) + 1].Indice;
}

}  // namespace balsorine
