#include "engine/parcours.h"

#include "engine/erreurs.h"
#include "engine/etat.h"

namespace balsorine {

void InitialiserPile(TPile& P) { P.Sommet = 0; }
bool PileVide(const TPile& P) { return P.Sommet == 0; }
bool PilePleine(const TPile& P) { return P.Sommet == MaxPile; }

void Empiler(TPile& P, TElementPile E) {
  if (PilePleine(P)) {
    Arreter({.LigneTrace = " Pile saturée", .TexteBoite = "Pile saturé"});
  }
  P.Sommet += 1;
  P.Elements[P.Sommet] = E;
}

void Depiler(TPile& P, TElementPile& E) {
  if (PileVide(P)) {
    Arreter({.LigneTrace = " Pile vide", .TexteBoite = "Pile vide"});
  }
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

void ParcoursArbre(const TNoeuds& Noeuds, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                   std::string& CheminInf) {
  // The walk keeps the current path beside the stack, so that each leaf's
  // bound (the path followed by '|') is compared without building a string.
  TPile& P = Etat.Pile;
  InitialiserPile(P);
  char borne[MaxPile + 1];
  // The leaf passed last had the bound borne[0..n-2], its own last digit,
  // then '|': between two leaves the walk pops one digit and only writes
  // above it, so the first n - 1 characters stay in place. n == 0: none yet.
  size_t nInf = 0;
  char digitInf = 0;
  int i = 1;
  for (;;) {
    while (EstDigit(Noeuds, i)) {
      Empiler(P, TElementPile{Noeuds[i].Digit, i});
      borne[P.Sommet - 1] = Noeuds[i].Digit;
      ++i;
    }
    const size_t n = static_cast<size_t>(P.Sommet);
    borne[n] = Barre;
    const std::string_view B(borne, n + 1);
    // The last leaf, bound "||", is above every key made of letters; a key
    // above it (a mark or a byte above '|', typed in a range query) belongs
    // to it too, rather than walking past the end of the trie.
    const bool derniere = n == 1 && borne[0] == Barre;
    if (derniere || InferieurOuEgal(Cle, B)) {
      IndM = i;
      IndD = PremierIndice(P);
      CheminSup.assign(B);
      if (nInf == 0) {
        CheminInf.assign(1, Souligne);
      } else {
        CheminInf.assign(borne, nInf - 1);
        CheminInf.push_back(digitInf);
        CheminInf.push_back(Barre);
      }
      return;
    }
    nInf = n;
    digitInf = n > 0 ? borne[n - 1] : 0;
    TElementPile E;
    Depiler(P, E);
    ++i;
  }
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
