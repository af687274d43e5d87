// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/intervalle.h"

#include <stdexcept>
#include <vector>

#include "engine/adressage.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/noms_fichiers.h"
#include "engine/parcours_serveurs.h"

namespace balsorine {

namespace {

// The greatest key a bucket can hold.
constexpr const char* PlusGrandeCle = "zzzzzzz";

// The query follows the servers through their tries (ParcourirServeurs):
// each server a leaf names is listed (RequeteParcours) and its trie walked in
// turn, until the query is over.
class Requete : public TVisiteServeurs {
 public:
  Requete(const std::string& basse, const std::string& haute) : CleBasse(basse), CleHaute(haute) {}
  void Executer(int Client);
  TFichierEcriture Resultat;  // NomRequete

  bool Serveur(int s, const TServeurParcouru&) override {
    EntrerServeur(s);
    return !Fini;
  }
  void NilBorne(std::string_view Borne) override { Max.assign(Borne); }  // a range this server keeps without keys

 private:
  void EcrireCle(std::string_view cle) { Resultat.Ligne(cle, "  "); }
  void EntrerServeur(int Serveur);
  // Scans for the server whose range begins at Max, until the query ends.
  void Balayer();

  const std::string& CleBasse;
  const std::string& CleHaute;
  bool Fini = false;
  std::string Max;
  std::string Entete;
  TBloc Lu;               // the record of the server being entered
  std::vector<bool> Vus;  // Vus[s]: server s listed
};

// RequeteParcours up to its walk: reads the server, checks that its range
// begins at Max, and lists it with its keys up to CleHaute.
void Requete::EntrerServeur(int Serveur) {
  const TBloc& B = Lu;
  LireBloc(Serveur, Lu);
  ControlerSuite(Resultat, Vus, Serveur, true, B.intervalle[1].inf.Texte(), Max);
  Max.assign(B.intervalle[1].sup.Texte());

  Entete.clear();
  EnteteServeur(Entete, Serveur, B);
  Resultat.EcrireOctets(Entete);
  // Keys below CleBasse are not filtered here: the servers after the first
  // one hold none.
  for (int k = 1; k <= B.NbCles; ++k) {
    const std::string_view cle = B.Cles[k].Texte();
    if (cle > CleHaute) {
      Fini = true;
    } else {
      EcrireCle(cle);
      if (cle == CleHaute) Fini = true;
    }
  }
  Resultat.FinLigne();
  if (Max == BorneHaute) Fini = true;
}

void Requete::Balayer() {
  TBloc& Bloc2 = Etat.Bloc2;
  while (!Fini) {
    int serveur = -1;
    int indice = 0;
    for (int s = 0; s <= Etat.DernierServeur && serveur < 0; ++s) {
      LireBloc(s, Bloc2);
      for (int k = 1; k <= Bloc2.NbIntervalles; ++k)
        if (Bloc2.intervalle[k].inf.Texte() == Max) indice = k;
      if (indice > 0) serveur = s;
    }
    if (serveur < 0) {
      // Cannot happen while the servers' intervals cover the key space
      // without gaps; the answer says where the listing stopped.
      Resultat.Ligne("Aucun serveur ne commence à ", Max);
      return;
    }
    CopierBloc(Etat.Bloc, Bloc2);
    const std::string precedent = Max;
    if (indice == 1) {
      EntrerServeur(serveur);
      if (!Fini) ParcourirServeurs(serveur, *this);
    } else {
      Max.assign(Bloc2.intervalle[indice].sup.Texte());  // a range without keys is passed over
    }
    if (Max == BorneHaute || Max == "|") Fini = true;
    if (!Fini && Max <= precedent) {
      // Only damaged intervals (an upper bound not above its lower bound)
      // could bring the scans back to where they were.
      Resultat.Ligne("Aucun serveur ne commence après ", precedent);
      return;
    }
  }
}

void Requete::Executer(int Client) {
  Resultat.Creer(CheminDe(NomRequete));
  Fini = false;

  // Stored keys are made of letters and cut to 7 characters: none lies
  // above "zzzzzzz". A lower key above it (one that begins with '{', '|',
  // '~' or any byte above the letters, or "z|", "zzzzzzza"...) asks for a
  // range that holds no key, whatever the servers hold: the answer is
  // empty, without addressing a key that no server may be responsible for.
  if (CleBasse > std::string_view(PlusGrandeCle)) {
    Resultat.Fermer();
    return;
  }

  int IndD = 0, IndM = 0, ServeurDepart = -1, IntervalleDepart = 0;
  std::string CheminInf;
  try {
    AppliquerClient(Client, CleBasse, IndD, IndM, ServeurDepart, IntervalleDepart, CheminInf);
  } catch (const ErreurCle&) {
    // No server holds a lower key at or below "_______": every key is above
    // it, and the listing starts with the first range.
    if (CleBasse > BorneBasse) throw;  // a key of the key space that no server holds
    Max = BorneBasse;
    Balayer();
    Resultat.Fermer();
    return;
  }
  const TBloc& Bloc = Etat.Bloc;

  if (IntervalleDepart == 1) {
    ControlerSuite(Resultat, Vus, ServeurDepart, false, {}, Max);
    Max.assign(Bloc.intervalle[1].sup.Texte());
    for (int k = 1; k <= Bloc.NbCles; ++k) {
      const std::string_view cle = Bloc.Cles[k].Texte();
      if (CleBasse <= cle && cle <= CleHaute) EcrireCle(cle);
      if (cle >= CleHaute) Fini = true;
    }
    Resultat.FinLigne();
  } else {
    Max.assign(Bloc.intervalle[IntervalleDepart].sup.Texte());
  }
  if (Max == BorneHaute) Fini = true;

  // The first server's own trie names the servers split off from it. When
  // the lower key lies in a further interval of that server, the trie also
  // names servers below that interval, whose ranges do not begin at Max:
  // the listing then goes on from Max through the scans alone.
  if (!Fini && IntervalleDepart == 1) ParcourirServeurs(ServeurDepart, *this);
  Balayer();
  Resultat.Fermer();
}

}  // namespace

void RequeteIntervalle(int Client, const std::string& CleBasse, const std::string& CleHaute) {
  if (Client < 1 || Client > NbClientsExecution) throw std::invalid_argument("client de la requête hors de 1..4");
  OuvrirSessionBlocs();
  DebutRunEvenements(TRun::Intervalle);
  Requete requete(CleBasse, CleHaute);
  try {
    requete.Executer(Client);
  } catch (...) {
    requete.Resultat.FermerSansErreur();
    throw;
  }
}

}  // namespace balsorine
