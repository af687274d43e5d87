#include "engine/evenements.h"

#include "engine/etat.h"

namespace balsorine {

const char* NomType(TTypeEvenement t) {
  switch (t) {
    case TTypeEvenement::Image: return "image";
    case TTypeEvenement::Aller: return "aller";
    case TTypeEvenement::AlgoA: return "algo_a";
    case TTypeEvenement::Impasse: return "impasse";
    case TTypeEvenement::Nil: return "nil";
    case TTypeEvenement::Multicast: return "multicast";
    case TTypeEvenement::AlgoB: return "algo_b";
    case TTypeEvenement::Insertion: return "insertion";
    case TTypeEvenement::Recherche: return "recherche";
    case TTypeEvenement::Eclatement: return "eclatement";
    case TTypeEvenement::NouveauServeur: return "nouveau_serveur";
    case TTypeEvenement::Arret: return "arret";
  }
  return "";
}

const char* NomRun(TRun r) {
  switch (r) {
    case TRun::Execution: return "execution";
    case TRun::Recherche: return "recherche";
    case TRun::Convergence: return "convergence";
    case TRun::Intervalle: return "intervalle";
    case TRun::Chemin: return "chemin";
  }
  return "";
}

void TEnregistreur::Recevoir(const TEvenement& e) {
  Compte[static_cast<int>(e.Type)] += 1;
  if (e.Type == TTypeEvenement::Eclatement || e.Type == TTypeEvenement::NouveauServeur) {
    // Made in place: a step is written once, at the end of the list.
    TEtapeCroissance& c = Croissance.emplace_back();
    c.Ligne = e.Ligne;
    c.Eclatement = e.Type == TTypeEvenement::Eclatement;
    c.Ancien = e.Serveur;
    c.Nouveau = e.Nouveau;
    if (c.Eclatement) {
      c.IntervalleAncien = e.Intervalle;
      c.IntervalleNouveau = e.IntervalleNouveau;
      c.IntervallesPartages = e.IntervallesPartages;
    } else {
      c.IntervalleNouveau = e.Intervalle;
    }
  }
  if (!SeulementCroissance) Evenements.push_back(e);
  if (Suivant && (Suivant->Types() & TypeSeul(e.Type))) Suivant->Recevoir(e);
}

TTypesEvenements TEnregistreur::Types() const {
  if (!SeulementCroissance) return TousLesTypes;
  return TypesCroissance | (Suivant ? Suivant->Types() : 0);
}

void TEnregistreur::Vider() {
  Evenements.clear();
  Croissance.clear();
  for (int& c : Compte) c = 0;
}

TEcouteur* FixerEcouteur(TEcouteur* e) {
  TEcouteur* ancien = Etat.Evenements.Ecouteur;
  Etat.Evenements.Ecouteur = e;
  Etat.Evenements.Types = e ? e->Types() & TousLesTypes : 0;
  return ancien;
}

void DebutRunEvenements(TRun r) {
  Etat.Evenements.Run = r;
  Etat.Evenements.Ligne = 0;
  Etat.Evenements.Client = 0;
  Etat.Evenements.Cle.clear();
}

void LigneEvenements() { Etat.Evenements.Ligne += 1; }

void FinLignesEvenements() {
  Etat.Evenements.Ligne = 0;
  Etat.Evenements.Client = 0;
  Etat.Evenements.Cle.clear();
}

TEvenement NouvelEvenement(TTypeEvenement t) {
  const TContexteEvenements& c = Etat.Evenements;
  TEvenement e;
  e.Type = t;
  e.Run = c.Run;
  e.Ligne = c.Ligne;
  e.Client = c.Client;
  e.Cle = c.Cle;
  return e;
}

void Emettre(const TEvenement& e) {
  if (Etat.Evenements.Veut(e.Type)) Etat.Evenements.Ecouteur->Recevoir(e);
}

}  // namespace balsorine
