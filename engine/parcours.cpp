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

void ParcoursArbrePasAPas(const TNoeuds& Noeuds, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                          std::string& CheminInf) {
  // The stack follows the walk's path, as the split and DivergencePile
  // read it afterwards.
  TPile& P = Etat.Pile;
  InitialiserPile(P);
  TParcoursPreordre w(Noeuds, Noeuds.Taille());
  char inf[PlafondPile + 1];  // the bound of the leaf passed last
  size_t nInf = 0;        // 0: none yet
  for (;;) {
    if (!w.Suivant()) {
      if (w.Arret() == TParcoursPreordre::TArret::PileSaturee) ArretPileSaturee();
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

namespace {

// The walk for a key whose bytes all sort below '|' (every key the runs
// make), over a trie with no fault on the way to its leaf. It gives what
// the step-by-step walk gives, without comparing a bound at every leaf:
//
// While the digits on the stack spell the key's first d characters, the
// next digit c decides:
//  - c below the key's character d: every bound of the subtree rooted at c
//    is below the key, so the subtree is passed by counting its depth
//    alone, down to the leaf that pops c; that leaf's bound, the key's
//    first d characters, c and '|', is the one passed last;
//  - c equal to it: one more character matched;
//  - c above it, or the key used up: the first leaf below is the one
//    (its bound is above the key, or the key is a prefix of it).
// A leaf met while the stack spells the key's start is the one too: its
// bound is that start followed by '|', above the key's next character.
//
// False, with Etat.Pile and the results untouched, on what the
// step-by-step walk must handle itself: a path of more than MaxPile digits
// (its fatal stop), a leaf with an empty stack, a walk past the trie's last cell.
//
// With Debuts, a top-level subtree below the key whose end is known is
// passed in one step, and the end of one passed node by node is added to
// the starts when it is the next one unknown. A start is only ever
// recorded after its subtree was passed without a fault, so a jump lands
// where the node-by-node pass would have.
bool ParcoursRapide(const TNoeuds& Noeuds, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                    std::string& CheminInf, TDebutsHaut* Debuts) {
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
  int haut = 0;  // while d == 0 (or 1 on its root), i is Debuts->Debut[haut] when known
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
    if (d == 1 && Debuts != nullptr && haut + 1 < Debuts->Nb) {
      // Pass this subtree, then every known one after it whose digit is
      // below the key's first character, as the steps above would one by
      // one; stop at a leaf or at the last start known.
      char passe = c;
      ++haut;
      while (haut + 1 < Debuts->Nb) {
        const TNoeud& debut = Noeuds[Debuts->Debut[haut]];
        if (debut.Feuille != 0 || static_cast<unsigned char>(debut.Digit) >= y) break;
        passe = debut.Digit;
        ++haut;
      }
      i = Debuts->Debut[haut];
      d = 0;
      dInf = 0;
      digitInf = passe;
      continue;
    }
    // Pass the subtree rooted at c: its nodes up to the leaf that closes c.
    // r is the depth below c's parent, 1..lim inside the subtree: 0 when
    // the leaf closing c is passed, lim + 1 when a path would exceed
    // MaxPile digits; one unsigned comparison tells both apart from inside.
    const TNoeud* p = &Noeuds[i];
    const TNoeud* const fin = Noeuds.Donnees() + maxNoeuds;
    const unsigned lim = static_cast<unsigned>(maxPile - d + 1);
    unsigned r = 1;
    // One node: false when it ends the pass (closes c or saturates).
    auto dedans = [&](const TNoeud& nd) {
      r += nd.Feuille != 0 ? ~0u : 1u;
      return r - 1 < lim;
    };
    // Four nodes at a time while four are left, then one at a time.
    for (;;) {
      if (fin - p >= 4) {
        if (!dedans(p[0])) { p += 1; break; }
        if (!dedans(p[1])) { p += 2; break; }
        if (!dedans(p[2])) { p += 3; break; }
        if (!dedans(p[3])) { p += 4; break; }
        p += 4;
        continue;
      }
      if (p == fin) return false;
      if (!dedans(*p++)) break;
    }
    if (r != 0) return false;
    i = static_cast<int>(p - &Noeuds[1]) + 1;
    if (d == 1 && Debuts != nullptr) {
      if (haut + 1 == Debuts->Nb && Debuts->Nb < TDebutsHaut::Max) Debuts->Debut[Debuts->Nb++] = static_cast<int32_t>(i);
      ++haut;
    }
    --d;
    dInf = d;
    digitInf = c;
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

}  // namespace

void ParcoursArbre(const TNoeuds& Noeuds, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                   std::string& CheminInf) {
  bool lettres = true;
  for (const char c : Cle) lettres &= static_cast<unsigned char>(c) < static_cast<unsigned char>(Barre);
  if (lettres && ParcoursRapide(Noeuds, Cle, IndD, IndM, CheminSup, CheminInf, nullptr)) return;
  ParcoursArbrePasAPas(Noeuds, Cle, IndD, IndM, CheminSup, CheminInf);
}

void ParcoursImage(TArbre& A, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                   std::string& CheminInf) {
  TDebutsHaut& D = A.Debuts;
  if (D.Nb == 0 || D.NbNoeuds != A.NbNoeuds) {
    D.Nb = 1;
    D.Debut[0] = 1;
    D.NbNoeuds = A.NbNoeuds;
  }
  bool lettres = true;
  for (const char c : Cle) lettres &= static_cast<unsigned char>(c) < static_cast<unsigned char>(Barre);
  if (lettres && ParcoursRapide(A.Noeuds, Cle, IndD, IndM, CheminSup, CheminInf, &D)) return;
  ParcoursArbrePasAPas(A.Noeuds, Cle, IndD, IndM, CheminSup, CheminInf);
}

void ImageChangee(TArbre& A, int Depuis) {
  TDebutsHaut& D = A.Debuts;
  // Start k is the node after the subtrees before it: nodes below it are
  // untouched when it is at or below Depuis.
  while (D.Nb > 1 && D.Debut[D.Nb - 1] > Depuis) --D.Nb;
  D.NbNoeuds = A.NbNoeuds;
}

void ImageChangeeDans(TArbre& A, int Depuis) {
  TDebutsHaut& D = A.Debuts;
  // Starts found for another node count, or none: nothing to keep.
  if (D.Nb == 0 || D.NbNoeuds < 0) return ImageChangee(A, Depuis);
  const int decalage = A.NbNoeuds - D.NbNoeuds;
  int k0 = D.Nb - 1;  // the last start at or below Depuis
  while (k0 > 0 && D.Debut[k0] > Depuis) --k0;
  if (k0 + 1 >= D.Nb) return ImageChangee(A, Depuis);
  // Before the change, the subtree at Debut[k0] ended at Debut[k0 + 1];
  // the changed part now ends at fin, where the kept subtrees begin.
  const int fin = D.Debut[k0 + 1] + decalage;
  int32_t apres[TDebutsHaut::Max];
  const int nbApres = D.Nb - (k0 + 1);
  for (int k = 0; k < nbApres; ++k) apres[k] = static_cast<int32_t>(D.Debut[k0 + 1 + k] + decalage);
  // The changed part, subtree by subtree, as a walk passes them: a digit at
  // the top, a path of at most MaxPile digits, each subtree closed within
  // the image. Anything else keeps the starts found so far, and no more.
  int nb = k0;
  int p = D.Debut[k0];
  bool exact = false;
  while (p <= fin && nb < TDebutsHaut::Max) {
    if (p == fin) {
      exact = true;
      break;
    }
    D.Debut[nb++] = static_cast<int32_t>(p);
    if (p > A.NbNoeuds || A.Noeuds[p].Feuille != 0) break;
    // The subtree at p: walked to the leaf that closes its digit.
    TParcoursPreordre w(A.Noeuds, A.NbNoeuds, p);
    bool ferme = false;
    while (!ferme && w.Suivant()) ferme = w.Feuille() && w.Profondeur() == 1;
    if (!ferme) break;
    p = w.Indice() + 1;
  }
  if (exact)
    for (int k = 0; k < nbApres && nb < TDebutsHaut::Max; ++k) D.Debut[nb++] = apres[k];
  D.Nb = static_cast<int32_t>(nb > 0 ? nb : 1);
  D.Debut[0] = 1;
  D.NbNoeuds = A.NbNoeuds;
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
