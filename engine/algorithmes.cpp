// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/algorithmes.h"

#include <cassert>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/parcours.h"
#include "engine/trace.h"
#include "engine/types.h"

namespace balsorine {

namespace {

// Writes one optional trace line (only when the Trace switch is on).
template <typename... A>
void LigneTrace(const A&... parties) {
  if (Etat.Reglages.Trace) Etat.FichierTrace.Ligne(parties...);
}

// The client's trie would pass the node limit: the program stops.
[[noreturn]] void Debordement() {
  Arreter({.Message = "débordement arbre", .TexteBoite = "Débordement arbre"});
}

// Room for n nodes in the client's trie: the program stops past the
// limit; within it, the cells grow to n when they are fewer.
void PlacePour(TImage& A, int n) {
  if (n > Etat.Limites.MaxNoeuds) Debordement();
  A.Noeuds.Assurer(n);
}

// The string without its last character (empty stays empty).
std::string SansDernier(std::string_view s) { return std::string(s.substr(0, s.empty() ? 0 : s.size() - 1)); }

// The string from position p (counted from 1) to its end; empty when p is
// past the end.
std::string Depuis(std::string_view s, int p) {
  if (p < 1) p = 1;
  if (static_cast<size_t>(p) > s.size()) return std::string();
  return std::string(s.substr(static_cast<size_t>(p) - 1));
}

// Characters compare as bytes: '_' below the letters, '|' above them.
bool Inferieur(char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); }

// Number of digit nodes that immediately precede the leaf IndM. Node 1 is
// counted when it is a digit node; the test k > 1 comes first so that no
// node before node 1 is looked at.
int NoeudsInternesAvant(const TCellulesImage& Noeuds, int IndM) {
  int Ni = 0;
  int k = IndM;
  while (k > 1 && EstDigit(Noeuds, k - 1)) {
    ++Ni;
    --k;
  }
  return Ni;
}

// One node as the trace lists it, followed by a blank.
void EcrireNoeud(const TNoeud& n) {
  char texte[LongueurTexteNoeud + 1];
  const size_t k = TexteNoeud(n, texte);
  texte[k] = ' ';
  Etat.FichierTrace.EcrireOctets(std::string_view(texte, k + 1));
}

// Index just past the top-level subtree of the server trie whose root is
// node j (the root's digit already counts as the first path digit).
int FinSousArbre(const TNoeuds& Noeuds, int j) {
  int profondeur = 1;
  ++j;
  do {
    while (EstDigit(Noeuds, j)) {
      ++profondeur;
      ++j;
    }
    --profondeur;  // node j is a leaf: it closes one digit
    ++j;
  } while (profondeur > 0);
  return j;
}

// Phase 1 of Algorithm A: copies before the client's top-level subtree IndD
// every server subtree whose root digit is below C0. Returns t, the number
// of server nodes copied (the root of the first server subtree at or above
// C0 is then server node t + 1).
int CopierSousArbresInferieurs(TImage& Client, const TArbre& Serveur, char C0, int IndD, bool& Modifie) {
  int j = 1;
  while (j < Serveur.NbNoeuds && Inferieur(Serveur.Noeuds[j].Digit, C0)) j = FinSousArbre(Serveur.Noeuds, j);
  const int t = j - 1;
  if (t <= 0) return 0;

  LigneTrace(
      "Rechercher dans le serveur toutes les sous arbres de racine strictement inférieures à C0 ( premier digit de la "
      "clé maximale)");
  if (Etat.Reglages.Trace) {
    Etat.FichierTrace.Ecrire("Sous arbre(s) trouvé(s) : ");
    for (int i = 1; i <= t; ++i) EcrireNoeud(Serveur.Noeuds[i]);
    Etat.FichierTrace.FinLigne();
  }
  Etat.Compteurs.NbNoeudsTransferes += t;
  Modifie = true;
  PlacePour(Client, Client.NbNoeuds + t);

  // Room made as memmove makes it: each vacated cell keeps its former
  // content until it is overwritten.
  Client.Noeuds.Deplacer(IndD, Client.NbNoeuds, t);
  for (int i = 1; i <= t; ++i) Client.Noeuds.Fixer(IndD + i - 1, Serveur.Noeuds[i]);
  Client.NbNoeuds += t;
  return t;
}

// Phase 2 when the server has a subtree rooted at C0 (server node debut):
// the client's nodes around its leaf IndM are replaced by the matching part
// of that subtree.
void RemplacerDepuisFond(TImage& Client, const TArbre& Serveur, std::string_view Cm, int IndM, int debut,
                         bool& Modifie) {
  const TNoeuds& S = Serveur.Noeuds;
  TCellulesImage& C = Client.Noeuds;
  const int Ni = NoeudsInternesAvant(C, IndM);
  const int Ne = static_cast<int>(Cm.size()) - Ni;
  LigneTrace("Cas où le fond (C0) existe dans l'arbre du serveur ");
  LigneTrace("Nombre de noeuds internes qui précédent la case trouvée : Ni = ", Ni);
  LigneTrace("Nombre de digits à éliminer dans le serveur : Ne = ", Ne);

  // Leaf by leaf through the C0 subtree: fin is the last leaf, in sequence
  // order, before the first leaf whose path is above the client leaf's path;
  // R is the path of fin without its first Ne digits.
  const std::string BorneClient = std::string(Cm) + Barre;
  std::string Chem(1, S[debut].Digit);
  std::string R = Chem;
  int fin = 0;  // 0: no leaf of the subtree is at or below the client's path
  int j = debut + 1;
  bool arret = false;
  while (!Chem.empty() && !arret) {
    while (EstDigit(S, j)) {
      Chem.push_back(S[j].Digit);
      ++j;
    }
    if (Chem + Barre > BorneClient) {
      arret = true;
    } else {
      fin = j;
      R = Depuis(Chem, Ne + 1);
      Chem.pop_back();
      ++j;
    }
  }
  // The first leaf of the subtree is already above the client leaf's path:
  // the server's subtree has nothing to give for that leaf, so the client's
  // trie stays as phase 1 left it (the same outcome as N <= 0).
  if (fin == 0) return;

  const int N = fin - debut + 1 - Ne;  // server nodes debut + Ne .. fin

  // Nr: the client nodes that the copy replaces, from IndM - Ni: the internal
  // nodes, the leaf, and the nodes up to the end of the subtree of the digit
  // at position Ne + la of Cm.
  int Nr = 1;
  if (Ni != 0) {
    const int la = static_cast<int>(R.size());
    std::string T = Depuis(Cm, Ne + la);
    const int lb = static_cast<int>(T.size());
    int k = IndM;
    while (!T.empty()) {
      if (!EstDigit(C, k)) {
        T.pop_back();
        ++k;
      } else {
        while (EstDigit(C, k)) {
          T.push_back(C[k].Digit);
          ++k;
        }
      }
    }
    Nr = la - 1 + (k - IndM) + lb;
  }

  LigneTrace("Nombre de noeuds existants dans le client : Nr = ", Nr);
  LigneTrace("Nombre de noeuds à copier : N = ", N);
  LigneTrace("Nombre de noeuds rajoutés ( éliminés) : N- Nr = ", N - Nr);
  if (N <= 0) return;

  Etat.Compteurs.NbNoeudsTransferes += N;
  const int D = N - Nr;
  PlacePour(Client, Client.NbNoeuds + D);

  // Make room: up from the node after the leaf, or down onto the cell just
  // after the copied range.
  if (D >= 0)
    C.Deplacer(IndM + 1, Client.NbNoeuds, D);
  else
    C.Deplacer(IndM - Ni + N - D, Client.NbNoeuds, D);

  // Lay down the server nodes. A change is noted on the one field that
  // matters for the server node's kind: the digit of a digit node, the
  // server of a leaf.
  int dest = IndM - Ni;
  int src = debut + Ne;
  for (int i = 0; i < N; ++i, ++dest, ++src) {
    const TNoeud& n = S[src];
    if (n.EstFeuille() ? n.Adresse != C[dest].Adresse : n.Digit != C[dest].Digit) Modifie = true;
    C.Fixer(dest, n);
  }
  Client.NbNoeuds += D;
}

// Phase 2 when the server has no subtree rooted at C0 (server node j is the
// root of its next subtree): the client's leaf takes the first server of
// that subtree.
void RedirigerVersSuivant(TImage& Client, const TArbre& Serveur, int IndM, int j, bool& Modifie) {
  while (EstDigit(Serveur.Noeuds, j)) ++j;
  const TNoeud& premiere = Serveur.Noeuds[j];
  if (Client.Noeuds[IndM].Adresse != premiere.Adresse) {
    Client.Noeuds.Fixer(IndM, premiere);
    Modifie = true;
  }
  LigneTrace("Cas où le fond n'existe pas");
  LigneTrace("Prochain serveur : ", premiere.Adresse);
}

}  // namespace

void AlgorithmeA(int Client, int IndD, int IndM, std::string_view CheminSup, bool& Modifie) {
  TImage& C = Etat.Clients[Client];
  const TArbre& S = Etat.Bloc.Arbre;
  const std::string Cm = SansDernier(CheminSup);
  const char C0 = Cm.empty() ? Barre : Cm[0];
  Modifie = false;

  const int t = CopierSousArbresInferieurs(C, S, C0, IndD, Modifie);
  IndM += t;

  const int j = t + 1;  // root of the first server subtree at or above C0
  if (S.Noeuds[j].Digit == C0)
    RemplacerDepuisFond(C, S, Cm, IndM, j, Modifie);
  else
    RedirigerVersSuivant(C, S, IndM, j, Modifie);
}

void AlgorithmeB(int Client, int Serveur, std::string_view CheminSup, int IndM, std::string_view sup) {
  TImage& A = Etat.Clients[Client];
  TCellulesImage& C = A.Noeuds;
  const std::string Cm = SansDernier(CheminSup);
  const std::string Cmsup = CheminBorneHaute(sup);
  const int Ni = NoeudsInternesAvant(C, IndM);
  const int Ne = static_cast<int>(Cm.size()) - Ni;
  const int lsup = static_cast<int>(Cmsup.size());

  // L: leading digits of Cmsup from position Ne + 1 that the internal nodes
  // before the leaf already hold, from node IndM - Ni.
  int L = 0;
  if (Ni > 0) {
    while (L < Ni && Ne + L >= 0 && Ne + L < lsup && C[IndM - Ni + L].Digit == Cmsup[static_cast<size_t>(Ne + L)])
      ++L;
  }
  const int N = 2 * (lsup - (Ne + L));

  LigneTrace("Cm =", Cm);
  LigneTrace("Cmsup =", Cmsup);
  LigneTrace("Nombre de noeuds internes qui précèdent la case trouvée :Ni = ", Ni);
  LigneTrace("Nombre de digits à éliminer de Cmsup : Ne = ", Ne);
  LigneTrace(
      "Nombre de digits commun dans Cmsup à partir de Ne + 1 et dans l'arbre du client à partir de la position ind_m - "
      "Ni : L = ",
      L);
  LigneTrace("Nombre de noeuds à créer : N = 2 * ( length (cmsup) - (Ne + L) ) : N = ", N);
  if (N <= 0) return;

  Etat.Compteurs.NbNoeudsTransferes += N;
  PlacePour(A, A.NbNoeuds + N);

  const int P = IndM - Ni + L;
  C.Deplacer(P, A.NbNoeuds, N);

  // The new digits open the path Cmsup, a leaf to the found server closes it,
  // and one Nil leaf closes each shorter path back to the one at P. A created
  // node sets its kind and its own field; the other field of the cell stays.
  const int NbDigits = lsup - Ne - L;
  int k = P;
  auto creer = [&C](int cellule, bool feuille, char digit, int32_t adresse) {
    TNoeud n = C[cellule];
    n.Feuille = feuille ? 1 : 0;
    if (feuille)
      n.Adresse = adresse;
    else
      n.Digit = digit;
    C.Fixer(cellule, n);
  };
  for (int i = 0; i < NbDigits; ++i, ++k) creer(k, false, Cmsup[static_cast<size_t>(Ne + L + i)], 0);
  creer(k, true, 0, Serveur);
  ++k;
  for (int i = 0; i < NbDigits - 1; ++i, ++k) creer(k, true, 0, Nil);
  A.NbNoeuds += N;
}

std::string CheminBorneHaute(std::string_view sup) {
  return sup == BorneHaute || sup == "|" ? std::string(1, Barre) : SansDernier(sup);
}

}  // namespace balsorine
