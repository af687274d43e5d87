#include "engine/parcours.h"

#include "engine/erreurs.h"
#include "engine/etat.h"

namespace balsorine {

void InitialiserPile(TPile& P) { P.Sommet = 0; }
bool PileVide(const TPile& P) { return P.Sommet == 0; }
bool PilePleine(const TPile& P) { return P.Sommet == MaxPile; }

void Empiler(TPile& P, TElementPile E) {
  if (PilePleine(P)) {
    Etat.FichierTrace.Ligne(" Pile saturée");
    FermerTraceEtArreter("Pile saturé");
  }
  P.Sommet += 1;
  P.Elements[P.Sommet] = E;
}

void Depiler(TPile& P, TElementPile& E) {
  if (PileVide(P)) {
    Etat.FichierTrace.Ligne(" Pile vide");
    FermerTraceEtArreter("Pile vide");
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

void ParcoursArbre(const TNoeuds& Noeuds, std::string_view Cle, int& IndD, int& IndM, std::string& CheminSup,
                   std::string& CheminInf) {
  TPile& P = Etat.Pile;
  CheminInf.assign(1, Souligne);
  InitialiserPile(P);
  int i = 1;
  for (;;) {
    while (EstDigit(Noeuds, i)) {
      Empiler(P, TElementPile{Noeuds[i].Digit, i});
      ++i;
    }
    std::string B = Chemin(P);
    if (Cle <= std::string_view(B)) {
      IndM = i;
      IndD = PremierIndice(P);
      CheminSup = std::move(B);
      return;
    }
    CheminInf = std::move(B);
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
