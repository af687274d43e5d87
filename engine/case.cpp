// SPDX-License-Identifier: GPL-3.0-or-later
// The bucket of a server and the split of a full server.
//
// Positions in strings are counted from 1, as in the algorithms; the
// helpers below hide the shift to the 0-based indexing of C++.
#include "engine/case.h"

#include <cassert>
#include <climits>
#include <cstring>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/parcours.h"

namespace balsorine {

namespace {

// The first n characters of s (all of s when it is shorter).
std::string Debut(std::string_view s, int n) { return std::string(s.substr(0, static_cast<size_t>(n < 0 ? 0 : n))); }

// s followed by '|': the bound of the trie path s.
std::string Borne(std::string_view s) {
  std::string b(s);
  b.push_back(Barre);
  return b;
}

// s padded on the right with '_' to 7 characters (a longer s is kept whole).
std::string Complete(std::string_view s) {
  std::string c(s);
  while (c.size() < static_cast<size_t>(LongueurCle)) c.push_back(Souligne);
  return c;
}

// First position (from 1) at which a and b differ; the end of the shorter
// string counts as a difference, so two equal strings give their length + 1.
int PremiereDifference(std::string_view a, std::string_view b) {
  size_t p = 0;
  while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
  return static_cast<int>(p) + 1;
}

// Character at position i (from 1) of s.
char Car(std::string_view s, int i) {
  assert(i >= 1 && static_cast<size_t>(i) <= s.size());
  return s[static_cast<size_t>(i) - 1];
}

// Nodes Depuis..n of the trie move up Decalage places, leaving the places
// Depuis..Depuis+Decalage-1 free for the new nodes. Under other limits
// than the default set's, the nodes before Depuis move down instead when
// they are fewer (Tab1Variable::OuvrirParLeDebut); the plain way for the
// servers in memory, and the default set, move the nodes after.
void DecalerNoeuds(TArbre& A, int Depuis, int n, int Decalage) {
  if (Etat.FichierBlocs.enMemoire && !Etat.FichierBlocs.cheminSimple)
    A.Noeuds.OuvrirParLeDebut(Depuis, n, Decalage);
  else
    A.Noeuds.Ouvrir(Depuis, n, Decalage);
}

// Fatal stop when a trie of n nodes cannot take Ajout more; else room for
// them.
void VerifierPlace(TArbre& A, int n, int Ajout) {
  if (n + Ajout > Etat.Limites.MaxNoeuds) {
    Arreter({.Message = "débordement de la table des noeuds", .TexteBoite = "Débordement table des noeuds"});
  }
  A.Noeuds.Assurer(n + Ajout);
}

void AffecterIntervalle(TIntervalle& I, std::string_view inf, std::string_view sup) {
  I.inf.Affecter(inf);
  I.sup.Affecter(sup);
}

}  // namespace

void RechercherCase(const TBloc& B, std::string_view Cle, bool& Existe, int& Position) {
  // The first key not below Cle; a bucket keeps its keys ascending. A
  // large bucket is halved down to a few keys, which are then read in turn.
  int bas = 1, haut = B.NbCles + 1;  // the position lies in bas..haut
  while (haut - bas > 8) {
    const int milieu = bas + (haut - bas) / 2;
    if (B.Cles[milieu].Texte() < Cle)
      bas = milieu + 1;
    else
      haut = milieu;
  }
  Position = bas;
  Existe = false;
  while (Position < haut) {
    const std::string_view Case = B.Cles[Position].Texte();
    if (Cle == Case) {
      Existe = true;
      return;
    }
    if (Cle < Case) return;
    ++Position;
  }
  Existe = Position <= B.NbCles && B.Cles[Position].Texte() == Cle;
}

void InsererDansCase(TBloc& B, std::string_view Cle, int Position) {
  CleInseree(B, Position);
  B.Cles.Assurer(B.NbCles + 1);
  TCle* cles = B.Cles.Donnees();
  std::memmove(cles + Position, cles + Position - 1, static_cast<size_t>(B.NbCles - Position + 1) * sizeof(TCle));
  B.Cles[Position].Affecter(Cle);
  B.NbCles += 1;
}

void OrdonnerCinq(std::string_view Cle, std::string& Milieu, std::string& C) {
  auto& Cinq = Etat.CinqCles;
  const int B = Etat.Limites.CapaciteCase;
  for (int i = 1; i <= B; ++i) Cinq[i] = Etat.Bloc.Cles[i].Chaine();
  int k = 1;
  while (k <= B && Cinq[k] < Cle) ++k;
  for (int i = B; i >= k; --i) Cinq[i + 1] = Cinq[i];
  Cinq[k] = std::string(Cle);  // the new key, not cut

  // The middle key (the third of five in the default set) against the
  // largest.
  Milieu = Complete(Cinq[B / 2 + 1]);
  const std::string Suivant = Complete(Cinq[B + 1]);
  C = Debut(Milieu, PremiereDifference(Milieu, Suivant));
}

void RepartirCles(std::string_view C) {
  ClesModifiees(Etat.Bloc);
  ClesModifiees(Etat.Bloc2);
  const std::string U = Borne(C);
  int N1 = 0, N2 = 0;
  for (int i = 1; i <= Etat.Limites.CapaciteCase + 1; ++i) {
    const std::string& K = Etat.CinqCles[i];
    if (K <= U)
      Etat.Bloc.Cles[++N1].Affecter(K);
    else
      Etat.Bloc2.Cles[++N2].Affecter(K);
  }
  Etat.Bloc.NbCles = N1;
  Etat.Bloc2.NbCles = N2;
}

std::string MinChaine(std::string_view A, std::string_view B) { return std::string(A < B ? A : B); }

// The split string C of length L enters the old server's trie at an
// insertion point: before the leaf IndM (the old leaf, covering the new
// key) when the leaf's path prefixes C, else before the digit node where
// that path leaves C (the walk's IndD, the top-level subtree, when they
// share nothing). P is the number of digits the path shares with C; P < L,
// since C followed by '|' lies below the old leaf's bound.
//
// Simple case, L = P + 1: the digit C[L] and a leaf of the old server are
// inserted; the old leaf, moved up two places, names the new server.
//
//   '|' 0,       C "m",  P 0, at IndD 1:   '|' 0        ->  'm' 0 '|' 1
//   'm' 0 '|' 1, C "ma", P 1, at IndM 2:   'm' 0 '|' 1  ->  'm' 'a' 0 2 '|' 1
//                                                               ~~~~~ new
//
// Other case, L >= P + 2: the digits C[P+1..L]; the old server's leaf
// (closing C[L]); D digits of the old upper bound T and the new server's
// leaf; D Nil leaves; L - P - 2 Nil leaves. The inserted leaves close every
// inserted digit, the last of them C[P+1]; the old leaf, after them, turns
// Nil.
//
//   '|' 8, T "nmnn_|", C "nmnm", P 0, D 1, at IndD 1:
//
//   nodes    'n' 'm' 'n' 'm' | 8      | 'n' 14  | Nil    | Nil   Nil  | '|' Nil
//   bounds                   | nmnm|  | nmnn|   | nmn|   | nm|   n|   | ||
//            C[1..4]           old      T[4], new  D Nil   L-P-2 Nil    old leaf
void EclaterServeur(std::string_view Cle, std::string_view C, int Nouveau, int& P) {
  TArbre& A = Etat.Bloc.Arbre;
  const int n = A.NbNoeuds;
  const int L = static_cast<int>(C.size());

  if (Etat.Reglages.Trace) Etat.FichierTrace.Ligne("/ / / / / Eclatement du serveur");

  int IndD = 0, IndM = 0;
  std::string CheminSup, CheminInf;
  ParcoursArbre(A.Noeuds, Cle, IndD, IndM, CheminSup, CheminInf);
  const int Ancienne = A.Noeuds[IndM].Adresse;

  if (Etat.Reglages.Trace) {
    Etat.FichierTrace.Ligne("Application de QXV sur le serveur");
    Etat.FichierTrace.Ligne("Ind_d=", IndD, "Ind_m=", IndM);
  }

  const std::string S = Chemin(Etat.Pile);
  PrefixeCommun(S, C, P);
  int Insertion = IndD;
  if (P != 0) {
    bool Prefixe = false;
    int Indice = IndD;
    DivergencePile(S, C, Prefixe, Indice);
    Insertion = Prefixe ? IndM : Indice;
  }
  assert(P < L);

  if (L == P + 1) {
    constexpr int Ajout = 2;
    VerifierPlace(A, n, Ajout);
    NoeudModifie(Etat.Bloc, IndM);
    A.Noeuds[IndM] = NoeudFeuille(Nouveau);
    NoeudsInseres(Etat.Bloc, Insertion, Ajout);
    DecalerNoeuds(A, Insertion, n, Ajout);
    A.Noeuds[Insertion] = NoeudDigit(Car(C, L));
    A.Noeuds[Insertion + 1] = NoeudFeuille(Ancienne);
    A.NbNoeuds = n + Ajout;
    return;
  }

  // D: digits taken from the old upper bound T when T lies below the
  // bound U of C without its last character.
  const std::string T = Etat.Bloc.intervalle[1].sup.Chaine();
  const std::string W = Debut(C, L - 1);
  int D = 0, k = 0;
  if (T < Borne(W)) {
    const std::string V = Debut(T, static_cast<int>(T.size()) - 1);
    k = PremiereDifference(V, W);
    D = L - k + 1;
  }
  // Digit V[x] of the old upper bound. V is T without its last character,
  // so V[x] is T[x]; reading T also covers an upper bound cut to 7
  // characters (a former split string of 7), whose V can be one short.
  auto ChiffreDeV = [&T](int x) { return static_cast<size_t>(x) <= T.size() ? Car(T, x) : Souligne; };

  const int Ajout = 2 * (L - P) + 2 * D;
  VerifierPlace(A, n, Ajout);
  NoeudModifie(Etat.Bloc, IndM);
  A.Noeuds[IndM] = NoeudFeuille(Nil);
  NoeudsInseres(Etat.Bloc, Insertion, Ajout);
  DecalerNoeuds(A, Insertion, n, Ajout);
  int j = Insertion;
  for (int x = P + 1; x <= L; ++x) A.Noeuds[j++] = NoeudDigit(Car(C, x));
  A.Noeuds[j++] = NoeudFeuille(Ancienne);
  for (int x = k; x <= k + D - 1; ++x) A.Noeuds[j++] = NoeudDigit(ChiffreDeV(x));
  A.Noeuds[j++] = NoeudFeuille(Nouveau);
  for (int x = 1; x <= D; ++x) A.Noeuds[j++] = NoeudFeuille(Nil);
  for (int x = 1; x <= L - P - 2; ++x) A.Noeuds[j++] = NoeudFeuille(Nil);
  assert(j == Insertion + Ajout);
  A.NbNoeuds = n + Ajout;
}

// Intervals after a split on C (each string stored cut to 7 characters):
//
//   C "m" on server 0 ('_______', '|||||||']:  0 ('_______', 'm|'],
//                                              1 ('m|', '|||||||']
//   C "nm" on server 1 ('m|', '|||||||']:      1 ('m|', 'nm|'] and ('n|', '|'],
//                                              3 ('nm|', 'n|']
//
// The extra intervals of the old server answer to the Nil leaves that the
// split left after the new server's leaf, while they lie below its former
// upper bound (Bas < Haut).
void PartagerIntervalles(std::string_view C, int P, int Nouveau) {
  TBloc& Ancien = Etat.Bloc;
  TBloc& Neuf = Etat.Bloc2;
  // The old server's interval 1 and the intervals appended after its own.
  IntervallesModifies(Ancien, 1, 1);
  IntervallesModifies(Ancien, Ancien.NbIntervalles + 1, INT_MAX);
  IntervallesModifies(Neuf, 1, INT_MAX);
  ArbreModifie(Neuf);
  const int L = static_cast<int>(C.size());
  const std::string BorneC = Borne(C);

  Neuf.intervalle[1].inf.Affecter(BorneC);
  std::string Haut, Bas;
  if (L == P + 1) {
    Neuf.intervalle[1].sup = Ancien.intervalle[1].sup;
  } else {
    Neuf.intervalle[1].sup.Affecter(MinChaine(Borne(Debut(C, L - 1)), Ancien.intervalle[1].sup.Texte()));
    Haut = Ancien.intervalle[1].sup.Chaine();
    Bas = Neuf.intervalle[1].sup.Chaine();
  }
  Ancien.intervalle[1].sup.Affecter(BorneC);

  ImageInitiale(Neuf.Arbre, Nouveau);
  Neuf.NbIntervalles = 1;

  int i = 1, m = 0;
  while (i <= L - P - 1 && Bas < Haut) {
    m += 1;
    if (Ancien.NbIntervalles + m > Etat.Limites.MaxIntervalles) {
      Arreter({.LigneTrace = "!!!! max d'intervalles par serveur dépassé!!!! ",
               .TexteBoite = "max d'intervalles dépassé!!!"});
    }
    Ancien.intervalle.Assurer(Ancien.NbIntervalles + m);
    const std::string Sup = Borne(Debut(C, L - i - 1));
    AffecterIntervalle(Ancien.intervalle[Ancien.NbIntervalles + m], Bas, Sup);
    Bas = Sup;
    i += 1;
  }
  Ancien.NbIntervalles += m;
}

}  // namespace balsorine
