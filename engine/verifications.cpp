#include "engine/verifications.h"

#include <vector>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/parcours.h"
#include "engine/parcours_serveurs.h"
#include "engine/trace.h"

namespace balsorine {

void VerifierArbre(TArbre T, int N) {
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ecrire("Contenu d'un Arbre :");
  TPile P;
  InitialiserPile(P);
  // The stack's digits and '|', kept beside the stack: what Chemin(P)
  // gives, without building it for every leaf.
  char chemin[MaxPile + 1];
  for (int i = 1; i <= N; ++i) {
    const TNoeud& n = T.Noeuds[i];
    if (!n.EstFeuille()) {
      Empiler(P, TElementPile{n.Digit, i});
      chemin[P.Sommet - 1] = n.Digit;
    } else {
      chemin[P.Sommet] = Barre;
      f.Ligne(std::string_view(chemin, static_cast<size_t>(P.Sommet) + 1), "-->", n.Adresse);
      TElementPile E;
      Depiler(P, E);
    }
  }
  if (PileVide(P)) return;
  f.Ligne("ERREUR sur Arbre après remplacement !!! ");
  f.Ecrire(" Arbre : ");
  EcrireArbre(T.Noeuds, N);
  Arreter({.TexteBoite = "ERREUR sur Arbre après remplacement !!!"});
}

void VerifierDoubles(const TArbre& T, int N) {
  // The pairs are examined leaf by leaf, each against the leaves before it:
  // the first pair found is at the first leaf whose address an earlier leaf
  // already holds. Remembering the addresses seen finds it in one pass.
  std::vector<int>& vuA = Etat.Doubles.Vus;  // vuA[a + 1] == generation: address a seen
  int& generation = Etat.Doubles.Generation;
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
  Arreter({.TexteBoite = "ERREUR sur Arbre : doubles !!!"});
}

namespace {

// The partition check at each server: its range begins where the one
// before ended, its listing goes to the trace, and Max moves to its end.
struct TVisitePartition : TVisiteServeurs {
  std::string& Max;
  std::vector<bool> Vus;
  explicit TVisitePartition(std::string& max) : Max(max) {}

  bool Serveur(int s, const TServeurParcouru& m) override {
    ControlerSuite(Etat.FichierTrace, Vus, s, s != 0, m.inf.Texte(), Max);
    Max.assign(m.sup.Texte());
    Etat.FichierTrace.EcrireOctets(m.liste);
    Etat.NbClesListees += m.NbCles;
    return true;
  }
  void NilBorne(std::string_view Borne) override { Max.assign(Borne); }
};

}  // namespace

void VerifierPartition(int Serveur, std::string& Max) {
  TVisitePartition visite(Max);
  visite.Serveur(Serveur, ServeurParcouru(Serveur));
  ParcourirServeurs(Serveur, visite);
}

}  // namespace balsorine
