// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/evenements.h"

#include "engine/etat.h"

namespace balsorine {

// Builds events, stamps them with the context kept in Etat.Evenements and delivers them to the one
// installed listener. A run sets the context first (DebutRunEvenements, then LigneEvenements for
// each data line), so events take their line number from there. TEnregistreur is a listener that
// counts what it gets, stores growth steps and, unless told otherwise, whole events, then forwards
// to Suivant. Splits and new servers reach it by two routes, as views or as whole events, and both
// end in the same kind of step.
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

TIntervalle IntervalleDeBornes(std::string_view inf, std::string_view sup) {
  TIntervalle I;
  I.inf.Affecter(inf);
  I.sup.Affecter(sup);
  return I;
}

// Copies the views into strings, so that the event may outlive the call that lent the blocks.
TEvenement EvenementDe(const TEclatementVu& v) {
  TEvenement e = NouvelEvenement(TTypeEvenement::Eclatement);
  e.Serveur = v.Serveur;
  e.Nouveau = v.Nouveau;
  e.Chemin = v.Chemin;
  e.Intervalle = BornesTexte(v.Intervalle);
  e.IntervalleNouveau = BornesTexte(v.IntervalleNouveau);
  e.ClesDeplacees.reserve(v.ClesDeplacees.size());
  for (const TCle& c : v.ClesDeplacees) e.ClesDeplacees.push_back(c.Chaine());
  for (const TIntervalle& I : v.IntervallesPartages) e.IntervallesPartages.push_back(BornesTexte(I));
  return e;
}

TEvenement EvenementDe(const TNouveauServeurVu& v) {
  TEvenement e = NouvelEvenement(TTypeEvenement::NouveauServeur);
  e.Serveur = v.Serveur;
  e.Nouveau = v.Nouveau;
  e.Intervalle = BornesTexte(v.Intervalle);
  return e;
}

namespace {

// The growth's step at data line ligne: the split of ancien into nouveau
// (apres: interval 1 of ancien after it; partages: the intervals it
// keeps), or with no apres the new server nouveau for a range ancien kept.
void AjouterEtape(std::vector<TEtapeCroissance>& croissance, int32_t ligne, int32_t ancien, int32_t nouveau,
                  const TIntervalle* apres, const TIntervalle& intervalleNouveau,
                  std::span<const TIntervalle> partages) {
  TEtapeCroissance& c = croissance.emplace_back();
  c.Ligne = ligne;
  // A null apres is what marks a new server for a kept range; IntervalleAncien then stays at its
  // default.
  c.Eclatement = apres != nullptr;
  c.Ancien = ancien;
  c.Nouveau = nouveau;
  if (apres != nullptr) c.IntervalleAncien = *apres;
  c.IntervalleNouveau = intervalleNouveau;
  for (const TIntervalle& I : partages) c.IntervallesPartages.push_back(I);
}

}  // namespace

void TEnregistreur::Recevoir(const TEvenement& e) {
  Compte[static_cast<int>(e.Type)] += 1;
  // A whole event of the growth handed over directly: its step from its
  // text.
  if (e.Type == TTypeEvenement::Eclatement) {
    TIntervallesServeur partages;
    for (const TBornes& b : e.IntervallesPartages) partages.push_back(IntervalleDeBornes(b));
    // A named local because AjouterEtape takes its address; the bounds are copied into the step
    // before it goes out of scope.
    const TIntervalle apres = IntervalleDeBornes(e.Intervalle);
    AjouterEtape(Croissance, e.Ligne, e.Serveur, e.Nouveau, &apres, IntervalleDeBornes(e.IntervalleNouveau),
                 std::span<const TIntervalle>(partages.begin(), partages.end()));
  } else if (e.Type == TTypeEvenement::NouveauServeur) {
    AjouterEtape(Croissance, e.Ligne, e.Serveur, e.Nouveau, nullptr, IntervalleDeBornes(e.Intervalle), {});
  }
  if (!SeulementCroissance) Evenements.push_back(e);
  // Suivant's wishes are tested again here, since the recorder may receive kinds that only it
  // asked for.
  if (Suivant && (Suivant->Types() & TypeSeul(e.Type))) Suivant->Recevoir(e);
}

// The growth's steps are copied from the engine's blocks; the whole event is
// built only for the list of events, and the views go on to Suivant.
void TEnregistreur::RecevoirEclatement(const TEclatementVu& v) {
  Compte[static_cast<int>(TTypeEvenement::Eclatement)] += 1;
  // The views carry no line number, so it is read from the context; Recevoir uses the one stamped
  // in the event.
  AjouterEtape(Croissance, Etat.Evenements.Ligne, v.Serveur, v.Nouveau, &v.Intervalle, v.IntervalleNouveau,
               v.IntervallesPartages);
  if (!SeulementCroissance) Evenements.push_back(EvenementDe(v));
  if (Suivant && (Suivant->Types() & TypeSeul(TTypeEvenement::Eclatement))) Suivant->RecevoirEclatement(v);
}

void TEnregistreur::RecevoirNouveauServeur(const TNouveauServeurVu& v) {
  Compte[static_cast<int>(TTypeEvenement::NouveauServeur)] += 1;
  AjouterEtape(Croissance, Etat.Evenements.Ligne, v.Serveur, v.Nouveau, nullptr, v.Intervalle, {});
  if (!SeulementCroissance) Evenements.push_back(EvenementDe(v));
  if (Suivant && (Suivant->Types() & TypeSeul(TTypeEvenement::NouveauServeur))) Suivant->RecevoirNouveauServeur(v);
}

TTypesEvenements TEnregistreur::Types() const {
  if (!SeulementCroissance) return TousLesTypes;
  // Growth kinds are bits 9 and 10, 512 + 1024 = 1536; a Suivant that wants Arret alone (bit 11,
  // 2048) brings the mask to 3584.
  return TypesCroissance | (Suivant ? Suivant->Types() : 0);
}

TTypesEvenements TEnregistreur::TypesComplets() const {
  if (!SeulementCroissance) return TousLesTypes;
  // The recorder takes its growth steps from the views, so by itself it needs no whole event and
  // the result is 0. Only Suivant can then make the client and key worth stamping.
  return Suivant ? Suivant->TypesComplets() : 0;
}

// Empties what was recorded but leaves SeulementCroissance and Suivant alone, so the recorder can
// serve another run while installed.
void TEnregistreur::Vider() {
  Evenements.clear();
  Croissance.clear();
  for (int& c : Compte) c = 0;
}

TEcouteur* FixerEcouteur(TEcouteur* e) {
  TEcouteur* ancien = Etat.Evenements.Ecouteur;
  Etat.Evenements.Ecouteur = e;
  // The masks are copies taken now: a listener whose wishes change later, through
  // SeulementCroissance or Suivant for instance, must be set again. Types comes before Complets,
  // which is cut down to it; a null listener empties both.
  Etat.Evenements.Types = e ? e->Types() & TousLesTypes : 0;
  Etat.Evenements.Complets = e ? e->TypesComplets() & Etat.Evenements.Types : 0;
  return ancien;
}

void DebutRunEvenements(TRun r) {
  Etat.Evenements.Run = r;
  Etat.Evenements.Ligne = 0;
  Etat.Evenements.Client = 0;
  Etat.Evenements.Cle.clear();
}

// The count starts from 0 at the beginning of a run, so the first data line is number 1; call this
// before the events of that line are made.
void LigneEvenements() { Etat.Evenements.Ligne += 1; }

// Run is left as it was, so later events still name the run they follow.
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
  // The mask is 0 whenever no listener is set, so this test also keeps a null Ecouteur from being
  // called.
  if (Etat.Evenements.Veut(e.Type)) Etat.Evenements.Ecouteur->Recevoir(e);
}

// No test here: without the caller's Veut check, Ecouteur could be null. The views go straight to
// the listener, with no event built on the way.
void EmettreEclatement(const TEclatementVu& v) { Etat.Evenements.Ecouteur->RecevoirEclatement(v); }

void EmettreNouveauServeur(const TNouveauServeurVu& v) { Etat.Evenements.Ecouteur->RecevoirNouveauServeur(v); }

}  // namespace balsorine
