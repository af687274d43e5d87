// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/insertion.h"

#include <climits>

#include "engine/adressage.h"
#include "engine/case.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/evenements.h"
#include "engine/fichier_blocs.h"
#include "engine/parcours.h"
#include "engine/trace.h"
#include "engine/verifications.h"

namespace balsorine {

namespace {

// The key stored in (or found in) the bucket of a server. A search run
// finding the key reports a search; anything else reports an insertion.
// Nothing is built when that kind is not wanted.
void EvenementCase(int Serveur, bool Existe) {
  const bool recherche = Existe && Etat.Evenements.Run == TRun::Recherche;
  const TTypeEvenement type = recherche ? TTypeEvenement::Recherche : TTypeEvenement::Insertion;
  if (!Etat.Evenements.Veut(type)) return;
  TEvenement e = NouvelEvenement(type);
  e.Serveur = Serveur;
  e.Oui = Existe;
  Emettre(e);
}

// The new server Nouveau, made for a range that Serveur kept (in Bloc2).
[[gnu::noinline]] void EvenementNouveauServeur(int Serveur, int Nouveau) {
  EmettreNouveauServeur(TNouveauServeurVu{Serveur, Nouveau, Etat.Bloc2.intervalle[1]});
}

// A new server for the further interval NumIntervalle of server Serveur
// (in Bloc): it takes the key and that interval, and the Nil leaves of the
// old server and of the client now name it.
void CreerServeurIntervalle(int Client, std::string_view Cle, int Serveur, int NumIntervalle, int IndM) {
  TBloc& Bloc = Etat.Bloc;
  TBloc& Bloc2 = Etat.Bloc2;
  const int Nouveau = NouveauServeur();
  ClesModifiees(Bloc2);
  IntervallesModifies(Bloc2, 1, INT_MAX);
  ArbreModifie(Bloc2);
  ImageInitiale(Bloc2.Arbre, Nouveau);
  Bloc2.NbCles = 1;
  Bloc2.Cles[1].Affecter(Cle);
  Bloc2.NbIntervalles = 1;
  Bloc2.intervalle[1] = Bloc.intervalle[NumIntervalle];
  Etat.Compteurs.NbEcritures += 1;
  EcrireBloc(Nouveau, Bloc2);

  int IndD2 = 0, IndM2 = 0;
  std::string CheminSup, CheminInf;
  ParcoursArbre(Bloc.Arbre.Noeuds, Cle, IndD2, IndM2, CheminSup, CheminInf);
  IntervallesModifies(Bloc, NumIntervalle, INT_MAX);
  NoeudModifie(Bloc, IndM2);
  Bloc.Arbre.Noeuds[IndM2].Adresse = Nouveau;
  for (int k = NumIntervalle; k < Bloc.NbIntervalles; ++k) Bloc.intervalle[k] = Bloc.intervalle[k + 1];
  Bloc.NbIntervalles -= 1;
  Etat.Compteurs.NbEcritures += 1;
  EcrireBloc(Serveur, Bloc);

  Etat.Clients[Client].Noeuds.FixerAdresse(IndM, Nouveau);
  if (Etat.Evenements.Veut(TTypeEvenement::NouveauServeur)) EvenementNouveauServeur(Serveur, Nouveau);
  if (Etat.Evenements.Veut(TTypeEvenement::Insertion)) EvenementCase(Nouveau, false);
}

// The split of Serveur into Nouveau on the string C, as views into the two
// blocks: the keys of the new server, and the intervals after the
// intervallesAvant that the old server had before. Out of line, so that the
// insertion's own code is the same with or without a listener.
[[gnu::noinline]] void EvenementEclatement(int Serveur, int Nouveau, std::string_view C, int intervallesAvant) {
  const TBloc& B = Etat.Bloc;
  const TBloc& B2 = Etat.Bloc2;
  EmettreEclatement(TEclatementVu{
      Serveur, Nouveau, C, B.intervalle[1], B2.intervalle[1],
      std::span<const TCle>(B2.Cles.Donnees(), static_cast<size_t>(B2.NbCles)),
      std::span<const TIntervalle>(B.intervalle.Donnees() + intervallesAvant,
                                   static_cast<size_t>(B.NbIntervalles - intervallesAvant))});
}

// The split of the full server Serveur (in Bloc) by a fifth key.
void Eclater(int Client, std::string_view Cle, int Serveur) {
  TFichierEcriture& T = Etat.FichierTrace;
  std::string Milieu, C;
  OrdonnerCinq(Cle, Milieu, C);
  const int Nouveau = NouveauServeur();
  RepartirCles(C);
  if (Etat.Reglages.Trace) T.Ligne("Serveur ", Serveur, " éclaté par le client ", Client);
  int P = 0;
  EclaterServeur(Cle, C, Nouveau, P);
  const int intervallesAvant = Etat.Bloc.NbIntervalles;
  PartagerIntervalles(C, P, Nouveau);
  if (Etat.Reglages.Trace) {
    T.Ligne("Etat du serveur éclaté ", Serveur, " et du serveur nouvellement créé ", Nouveau);
    EcrireServeur(Serveur, Etat.Bloc);
    EcrireServeur(Nouveau, Etat.Bloc2);
  }
  Etat.Compteurs.NbEcritures += 2;
  EcrireBloc(Serveur, Etat.Bloc);
  EcrireBloc(Nouveau, Etat.Bloc2);
  if (Etat.Evenements.Veut(TTypeEvenement::Eclatement)) EvenementEclatement(Serveur, Nouveau, C, intervallesAvant);
  if (Etat.Evenements.Veut(TTypeEvenement::Insertion)) {
    // The new key is stored where it went: with the keys that moved or not.
    bool deplacee = false;
    for (int k = 1; k <= Etat.Bloc2.NbCles; ++k) deplacee = deplacee || Etat.Bloc2.Cles[k].Texte() == Cle;
    EvenementCase(deplacee ? Nouveau : Serveur, false);
  }
  Etat.Compteurs.NbClesListees = 0;
  if (Etat.Reglages.VerifPartition) {
    std::string Max;
    VerifierPartition(0, Max);
  }
}

}  // namespace

void ControlerCle(std::string_view Cle) {
  bool lettres = !Cle.empty();
  for (char c : Cle) lettres = lettres && c >= 'a' && c <= 'z';
  if (!lettres)
    throw ErreurCle("Clé « " + TexteVisible(Cle) + " » refusée : une clé est faite de lettres minuscules (a à z).");
}

void InsererCle(int Client, std::string_view CleLue) {
  ControlerCle(CleLue);
  // The key as the file holds it: a longer key is the same key as its first
  // 7 characters, so that it is found again once stored.
  const std::string_view Cle = CleLue.substr(0, LongueurCle);
  TFichierEcriture& T = Etat.FichierTrace;
  if (Etat.Reglages.Trace) {
    T.FinLigne();
    static const TTexteFixe insertion("Insertion de la clé ");
    T.Ligne(insertion, Cle, "  par le client ", Client);
  }

  int IndD = 0, IndM = 0, Serveur = 0, NumIntervalle = 0;
  std::string CheminInf;
  AppliquerClient(Client, Cle, IndD, IndM, Serveur, NumIntervalle, CheminInf);

  if (NumIntervalle != 1) {
    CreerServeurIntervalle(Client, Cle, Serveur, NumIntervalle, IndM);
    return;
  }
  TBloc& Bloc = Etat.Bloc;
  bool Existe = false;
  int Position = 0;
  RechercherCase(Bloc, Cle, Existe, Position);
  if (Existe) {
    T.Ligne("La cle ", Cle, " existe dans le serveur ", Serveur);
    Etat.Compteurs.NbClesExistantes += 1;
    if (Etat.Evenements.Ecoute()) EvenementCase(Serveur, true);
    return;
  }
  if (Bloc.NbCles < Etat.Limites.CapaciteCase) {
    static const TTexteFixe inseree("Clé insérée dans le serveur ");
    if (Etat.Reglages.Trace) T.Ligne(inseree, Serveur);
    InsererDansCase(Bloc, Cle, Position);
    Etat.Compteurs.NbEcritures += 1;
    EcrireBloc(Serveur, Bloc);
    if (Etat.Evenements.Veut(TTypeEvenement::Insertion)) EvenementCase(Serveur, false);
    return;
  }
  Eclater(Client, Cle, Serveur);
}

}  // namespace balsorine
