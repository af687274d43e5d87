#include "engine/verifications.h"

#include <memory>
#include <vector>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/parcours.h"
#include "engine/trace.h"

namespace balsorine {

void VerifierArbre(TArbre T, int N) {
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ecrire("Contenu d'un Arbre :");
  TPile P;
  InitialiserPile(P);
  for (int i = 1; i <= N; ++i) {
    const TNoeud& n = T.Noeuds[i];
    if (!n.EstFeuille()) {
      Empiler(P, TElementPile{n.Digit, i});
    } else {
      f.Ligne(Chemin(P), "-->", n.Adresse);
      TElementPile E;
      Depiler(P, E);
    }
  }
  if (PileVide(P)) return;
  f.Ligne("ERREUR sur Arbre après remplacement !!! ");
  f.Ecrire(" Arbre : ");
  EcrireArbre(T.Noeuds, N);
  FermerTraceEtArreter("ERREUR sur Arbre après remplacement !!!");
}

void VerifierDoubles(const TArbre& T, int N) {
  // The pairs are examined leaf by leaf, each against the leaves before it:
  // the first pair found is at the first leaf whose address an earlier leaf
  // already holds. Remembering the addresses seen finds it in one pass.
  static std::vector<int> vuA;  // vuA[a + 1] == generation: address a seen
  static int generation = 0;
  if (++generation == 0) {
    vuA.assign(vuA.size(), 0);
    generation = 1;
  }
  int double_ = 0;
  bool trouve = false;
  for (int i = 1; i <= N && !trouve; ++i) {
    const TNoeud& n = T.Noeuds[i];
    if (!n.EstFeuille()) continue;
    const auto k = static_cast<size_t>(static_cast<int64_t>(n.Adresse) + 1);
    if (n.Adresse < Nil) continue;  // not an address any leaf can share with a server
    if (k >= vuA.size()) vuA.resize(k + 64, 0);
    if (vuA[k] == generation) {
      trouve = true;
      double_ = n.Adresse;
    } else {
      vuA[k] = generation;
    }
  }
  if (!trouve || double_ == Nil) return;  // two Nil leaves end the scan: no fault
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ligne("ERREUR sur Arbre : DOUBLES !!! ", " Serveur : ", double_);
  f.Ecrire(" Arbre : ");
  EcrireArbre(T.Noeuds, N);
  FermerTraceEtArreter("ERREUR sur Arbre : doubles !!!");
}

void EcrireServeurListe(TFichierEcriture& f, int Numero, const TBloc& B) {
  f.FinLigne();
  f.Ligne("Serveur ", Numero, "    Nombre de clés : ", B.NbCles);
  f.Ligne("Intervalle(", Entier(B.NbIntervalles, 2), ") : ");
  for (int k = 1; k <= B.NbIntervalles; ++k)
    f.Ligne('>', B.intervalle[k].inf.Texte(), "  ,   <=", B.intervalle[k].sup.Texte());
  for (int k = 1; k <= B.NbCles; ++k) f.Ligne(B.Cles[k].Texte(), "  ");
  f.FinLigne();
}

namespace {

// One level of the partition walk: a server, its record, and where the walk
// of its trie stands.
struct TNiveau {
  int Serveur = 0;
  TBloc B;
  TPile P;
  int i = 1;              // next node of B's trie
  bool depiler = false;   // a leaf naming another server waits for its pop
};

[[noreturn]] void PartitionRompue(int Serveur, const std::string& Max, const TBloc& B) {
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ligne("!!!! PROBLEME !!!! ");
  f.Ligne("ERREUR sur PARTITION !!! ", " Serveur : ", Serveur);
  f.Ecrire(" max =", Max);
  f.Ecrire(" Bloc.intervalle[1].inf =", B.intervalle[1].inf.Texte());
  FermerTraceEtArreter("ERREUR sur partition !!!");
}

}  // namespace

void VerifierPartition(int Serveur, std::string& Max) {
  // The walk visits servers depth first, as a recursion through the
  // servers' tries would, but keeps its levels here: one record per level,
  // and hundreds of levels when the keys come in ascending order.
  static std::vector<std::unique_ptr<TNiveau>> niveaux;
  size_t profondeur = 0;
  TFichierEcriture& f = Etat.FichierTrace;

  auto entrer = [&](int s) {
    if (profondeur == niveaux.size()) niveaux.push_back(std::make_unique<TNiveau>());
    TNiveau& n = *niveaux[profondeur++];
    n.Serveur = s;
    n.i = 1;
    n.depiler = false;
    InitialiserPile(n.P);
    LireBloc(s, n.B);
    if (s != 0 && n.B.intervalle[1].inf.Texte() != Max) PartitionRompue(s, Max, n.B);
    Max = n.B.intervalle[1].sup.Chaine();
    EcrireServeurListe(f, s, n.B);
    Etat.NbClesListees += n.B.NbCles;
  };

  entrer(Serveur);
  while (profondeur > 0) {
    TNiveau& n = *niveaux[profondeur - 1];
    if (n.depiler) {
      // Back from the server that a leaf named: the walk passes that leaf.
      n.depiler = false;
      TElementPile E;
      Depiler(n.P, E);
    }
    const TArbre& A = n.B.Arbre;
    if (n.i > A.NbNoeuds) {
      --profondeur;
      continue;
    }
    const int i = n.i++;
    const TNoeud& nd = A.Noeuds[i];
    if (!nd.EstFeuille()) {
      Empiler(n.P, TElementPile{nd.Digit, i});
      continue;
    }
    if (nd.Adresse == Nil) {
      std::string P = Chemin(n.P);
      if (P == "||") {
        --profondeur;  // the last leaf of the trie: this level is done
        continue;
      }
      for (int k = 1; k <= n.B.NbIntervalles; ++k)
        if (n.B.intervalle[k].sup.Texte() == P) Max = P;
    } else if (nd.Adresse != n.Serveur) {
      n.depiler = true;
      entrer(nd.Adresse);
      continue;
    }
    TElementPile E;
    Depiler(n.P, E);
  }
}

}  // namespace balsorine
