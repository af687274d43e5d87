// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/verifications.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/parcours.h"
#include "engine/parcours_serveurs.h"
#include "engine/rejeu_partition.h"
#include "engine/trace.h"

namespace balsorine {

void VerifierArbre(const TArbre& T, int N) {
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ecrire("Contenu d'un Arbre :");
  // Each leaf's line "path-->address", in walk order; the lines go to the
  // file a block at a time. A path with a byte above ASCII goes through the
  // text conversion, part by part as Ligne sends it. The stack's stops end
  // the check with their fatal stop, after the lines before them.
  constexpr size_t Fleche = 3;
  char bloc[4096];
  constexpr size_t MaxLigne = PlafondPile + 1 + Fleche + 20 + 2;
  size_t plein = 0;
  auto vider = [&] {
    f.EcrireOctets(std::string_view(bloc, plein));
    plein = 0;
  };
  TParcoursPreordre w(T.Noeuds, N);
  while (w.Suivant()) {
    if (!w.Feuille()) continue;
    const std::string_view chemin = w.Chemin();
    const int32_t adresse = w.Noeud().Adresse;
    if (LongueurAscii(chemin.data(), chemin.size()) == chemin.size()) {
      if (sizeof bloc - plein < MaxLigne) vider();
      char* p = bloc + plein;
      std::memcpy(p, chemin.data(), chemin.size());
      std::memcpy(p + chemin.size(), "-->", Fleche);
      char* fin = EcrireNombreEn(p + chemin.size() + Fleche, adresse);
      *fin++ = '\r';
      *fin++ = '\n';
      plein = static_cast<size_t>(fin - bloc);
    } else {
      vider();
      f.Ligne(chemin, "-->", adresse);
    }
  }
  vider();
  if (w.Arret() == TParcoursPreordre::TArret::PileSaturee) ArretPileSaturee();
  if (w.Arret() == TParcoursPreordre::TArret::PileVide) ArretPileVide();
  if (w.Profondeur() == 0) return;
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

// The walk's visitor. The plain walk enters every server and checks each as
// it is met, a fault stopping at once with its lines. The replay passes
// the unchanged kept subtrees whole, and ends quietly where the plain walk
// would stop (Rompue): nothing was written, and the plain walk is run.
struct TVisitePartition : TVisiteServeurs {
  TParcoursPartition& W;
  const bool rejouee;
  std::vector<uint32_t>& ouvertes;
  bool Rompue = false;

  TVisitePartition(TParcoursPartition& w, bool rejeu) : W(w), rejouee(rejeu), ouvertes(Etat.RejeuPartition.ouvertes) {}

  TPassage Passer(int s) override {
    if (!rejouee) return TPassage::Entrer;
    const TPassage passage = W.PasserGarde(s);
    Rompue = passage == TPassage::Fin;
    return passage;
  }
  bool Serveur(int s, const TServeurParcouru& m) override {
    if (!W.Suit(s, m)) {
      if (rejouee) {
        Rompue = true;
        return false;
      }
      // The listings gathered so far go before the broken partition's lines.
      W.Verser();
      PartitionRompue(Etat.FichierTrace, s, W.maxCourant, m.inf.Texte());
    }
    ouvertes.push_back(W.Entrer(s, m));
    return true;
  }
  void NilBorne(std::string_view Borne) override { W.maxCourant = Borne; }
  void Quitter() override {
    W.Quitter(ouvertes.back());
    ouvertes.pop_back();
  }
  bool AvantArret() override {
    if (rejouee) {
      Rompue = true;
      return false;  // the plain walk makes the stop
    }
    W.Verser();
    return true;
  }

  // The walk from Racine, the first server, which no leaf names; false
  // when a replay ended without going through.
  bool Parcourir(int Racine) {
    switch (Passer(Racine)) {
      case TPassage::Fin:
        return false;
      case TPassage::Passe:
        return true;
      case TPassage::Entrer:
        break;
    }
    if (!Serveur(Racine, ServeurParcouru(Racine))) return false;
    return ParcourirServeurs(Racine, *this) && !Rompue;
  }
};

}  // namespace

void VerifierPartition(int Serveur, std::string& Max, TRejeu rejeu) {
  TParcoursPartition partition(Max);
  try {
    bool fait = false;
    if (rejeu == TRejeu::Permis && partition.PeutRejouer()) {
      partition.PreparerRejeu();
      fait = TVisitePartition(partition, true).Parcourir(Serveur);
    }
    if (!fait) {
      partition.Commencer();
      TVisitePartition(partition, false).Parcourir(Serveur);
    }
  } catch (...) {
    // A record that cannot be read ends the walk: the listings before it
    // stay in the trace, as if each had been written when met.
    try {
      partition.Verser();
    } catch (...) {
    }
    throw;
  }
  partition.Terminer();
}

}  // namespace balsorine
