// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/adressage.h"

#include "engine/algorithmes.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/evenements.h"
#include "engine/fichier_blocs.h"
#include "engine/noms_fichiers.h"
#include "engine/parcours.h"
#include "engine/trace.h"
#include "engine/verifications.h"

namespace balsorine {

namespace {

// Index of the last interval of B that holds the key, 0 when none does.
int IntervalleDe(const TBloc& B, std::string_view Cle) {
  int trouve = 0;
  for (int k = 1; k <= B.NbIntervalles; ++k)
    if (DansIntervalle(B.intervalle[k], Cle)) trouve = k;
  return trouve;
}

// The message to all servers: reads servers 0, 1, ... into Bloc2 until one
// holds the key, then copies it into Bloc. The reads are not counted (the
// caller counts the whole multicast as one read). When no server holds the
// key (possible only for a key outside the letters), nothing is changed and
// the call ends with ErreurCle: answering anyway would send the key to a
// server that is not responsible for it.
//
// A server already in the block file's in-memory copy is asked there
// without being decoded, most of them from their bounds alone; Bloc2 receives the one that answers (or the last
// one asked), as if each had been read in turn.
void Multicast(std::string_view Cle, int& Serveur, int& NumIntervalle) {
  int lu = Nil;  // the server Bloc2 holds
  for (int s = 0; s <= Etat.DernierServeur; ++s) {
    // The servers whose copy answers 0 from its bounds alone are passed.
    s = ServeurPossible(s, Etat.DernierServeur, Cle);
    if (s > Etat.DernierServeur) break;
    int k = IntervalleEnCopie(s, Cle);
    if (k < 0) {
      LireBloc(s, Etat.Bloc2);
      lu = s;
      k = IntervalleDe(Etat.Bloc2, Cle);
    }
    if (k != 0) {
      if (lu != s) LireBloc(s, Etat.Bloc2);
      CopierBloc(Etat.Bloc, Etat.Bloc2);
      Serveur = s;
      NumIntervalle = k;
      return;
    }
  }
  if (Etat.DernierServeur >= 0 && lu != Etat.DernierServeur) LireBloc(Etat.DernierServeur, Etat.Bloc2);
  // A key of letters lies within the key space, which the servers'
  // intervals cover in an intact file: no server for it means the records
  // were changed behind the program's back.
  bool lettres = !Cle.empty();
  for (char c : Cle) lettres = lettres && c >= 'a' && c <= 'z';
  if (lettres)
    throw ErreurES("lecture", NomFichierBlocs, CauseEndommage,
                   "aucun serveur n'est responsable de la clé « " + std::string(Cle) +
                       " », faite de lettres : les intervalles des serveurs ne couvrent plus l'espace des clés");
  throw ErreurCle("Aucun serveur n'est responsable de la clé « " + std::string(Cle) +
                  " » : elle est hors de l'espace des clés (lettres a à z).");
}

// The events of the addressing, built only when a listener wants their kind.
void EvenementImage(int Client, int IndM, const std::string& CheminSup) {
  TEvenement e = NouvelEvenement(TTypeEvenement::Image);
  e.Serveur = Etat.Clients[Client].Noeuds[IndM].Adresse;
  e.Feuille = IndM;
  e.Chemin = CheminSup;
  Emettre(e);
}

void EvenementAller(int Serveur, std::string_view Cle) {
  TEvenement e = NouvelEvenement(TTypeEvenement::Aller);
  e.Serveur = Serveur;
  e.Intervalle = BornesTexte(Etat.Bloc.intervalle[1]);
  e.Oui = DansIntervalle(Etat.Bloc.intervalle[1], Cle);
  Emettre(e);
}

void EvenementMulticast(const char* cause, int Serveur, int NumIntervalle, int Feuille) {
  TEvenement e = NouvelEvenement(TTypeEvenement::Multicast);
  e.Cause = cause;
  e.Serveur = Serveur;
  e.NumIntervalle = NumIntervalle;
  e.Intervalle = BornesTexte(Etat.Bloc.intervalle[NumIntervalle]);
  e.Feuille = Feuille;
  Emettre(e);
}

// A multicast that found no server (a key below or above the whole key
// space): its event says so, with server -1, before the addressing ends
// with ErreurCle.
void MulticastDe(const char* cause, std::string_view Cle, int& Serveur, int& NumIntervalle) {
  try {
    Multicast(Cle, Serveur, NumIntervalle);
  } catch (const ErreurCle&) {
    if (Etat.Evenements.Veut(TTypeEvenement::Multicast)) {
      TEvenement e = NouvelEvenement(TTypeEvenement::Multicast);
      e.Cause = cause;
      e.Serveur = Nil;
      e.NumIntervalle = 0;
      e.Feuille = 0;
      Emettre(e);
    }
    throw;
  }
}

void LignesMulticast(const char* cause) {
  if (!Etat.Reglages.Trace) return;
  Etat.FichierTrace.Ligne(cause);
  static const TTexteFixe envoi("Envoi d'un message parallele à tous les serveurs");
  Etat.FichierTrace.Ligne(envoi);
}

// A Nil leaf met: the client asks every server, and its leaf learns the
// server found when the key is in that server's bucket range (a further
// interval leaves the leaf Nil).
void MulticastNil(int Client, std::string_view Cle, int IndM, int& Serveur, int& NumIntervalle) {
  Etat.Compteurs.NbNils += 1;
  Etat.Compteurs.NbMulticast += 1;
  if (Etat.Evenements.Veut(TTypeEvenement::Nil)) {
    TEvenement e = NouvelEvenement(TTypeEvenement::Nil);
    e.Feuille = IndM;
    Emettre(e);
  }
  LignesMulticast("Nil");
  Etat.Compteurs.NbLectures += 1;
  MulticastDe("nil", Cle, Serveur, NumIntervalle);
  if (NumIntervalle == 1) Etat.Clients[Client].Noeuds.FixerAdresse(IndM, Serveur);
  if (Etat.Evenements.Veut(TTypeEvenement::Multicast)) EvenementMulticast("nil", Serveur, NumIntervalle, NumIntervalle == 1 ? IndM : 0);
}

void DumpClient(const char* etiquette, int Client) {
  Etat.FichierTrace.Ecrire(etiquette);
  EcrireArbre(Etat.Clients[Client].Noeuds, Etat.Clients[Client].NbNoeuds);
}

void DumpServeur(const char* etiquette) {
  Etat.FichierTrace.Ecrire(etiquette);
  EcrireArbre(Etat.Bloc.Arbre.Noeuds, Etat.Bloc.Arbre.NbNoeuds);
}

// Trace lines of every adjustment, converted once.
const TTexteFixe& LigneValidite() {
  static const TTexteFixe t("Vérification de la validité de l'arbre");
  return t;
}

// The checks after every transformation of a client's image.
void ControlesApresAjustement(int Client) {
  TFichierEcriture& T = Etat.FichierTrace;
  const TImage& A = Etat.Clients[Client];
  static const TTexteFixe doubles("Existe-t-il des doubles sur l'arbre transformé ?");
  // Both checks read one flat copy of the image's nodes (the cells they
  // read), in an array kept from call to call.
  static TArbre plat;
  plat.NbNoeuds = A.NbNoeuds;
  if (Etat.Reglages.VerifArbres || Etat.Reglages.VerifDoubles) A.Noeuds.CopierDebutVers(plat.Noeuds, A.NbNoeuds);
  T.Ligne(LigneValidite());
  if (Etat.Reglages.VerifArbres) VerifierArbre(plat, A.NbNoeuds);
  T.Ligne(doubles);
  if (Etat.Reglages.VerifDoubles) VerifierDoubles(plat, A.NbNoeuds);
  if (Client == ClientConvergent) {
    Etat.DerniereLigneConvergence = Etat.Compteurs.NbClesInserees;
    Etat.PointsConvergence.push_back({Etat.Compteurs.NbClesInserees, A.NbNoeuds});
    Etat.FichierNotes.Ligne("Nombre de clés insérées :", Etat.Compteurs.NbClesInserees,
                            "Nombre de noeuds dans l'arbre : ", A.NbNoeuds);
  }
  if (Etat.Reglages.Trace) DumpClient("Arbre du client (après) :", Client);
}

}  // namespace

void AppliquerClient(int Client, std::string_view Cle, int& IndD, int& IndM, int& Serveur, int& NumIntervalle,
                     std::string& CheminInf) {
  TFichierEcriture& T = Etat.FichierTrace;
  const bool trace = Etat.Reglages.Trace;
  TImage& A = Etat.Clients[Client];
  TBloc& Bloc = Etat.Bloc;
  std::string CheminSup;
  const TContexteEvenements& ecoute = Etat.Evenements;
  if (ecoute.VeutContexte()) {
    Etat.Evenements.Client = Client;
    Etat.Evenements.Cle.assign(Cle);
  }

  // First walk of the client's image.
  if (trace) T.Ligne("Application de QXV sur le client ", Client);
  ParcoursImage(A, Cle, IndD, IndM, CheminSup, CheminInf);
  NumIntervalle = 1;
  Serveur = A.Noeuds[IndM].Adresse;
  bool impasse = false;
  if (ecoute.Veut(TTypeEvenement::Image)) EvenementImage(Client, IndM, CheminSup);
  if (trace) {
    T.Ligne("Ind_d =", IndD, "  Ind_m=", IndM, "  Serveur = ", Serveur);
    if (Serveur == Nil)
      T.Ligne("Rencontre de NIL");
    else
      T.Ligne("Aller au serveur  ", Serveur);
  }

  if (Serveur == Nil) {
    MulticastNil(Client, Cle, IndM, Serveur, NumIntervalle);
    return;
  }

  // The addressing loop. Each pass ends the loop or applies Algorithm A
  // once. Algorithm A can in principle lead a client back and forth between
  // servers; after more passes than a chain through every server needs, the
  // pass makes an impasse, whose multicast always finds the right server.
  const int maxPasses = 2 * (Etat.DernierServeur + 1) + 8;
  int passes = 0;
  int ServeurPrecedent = Nil;
  bool nil = false;
  // Why a pass that comes back to ServeurPrecedent makes an impasse: the
  // road of a key says it.
  const char* pourquoi = "";
  Etat.Compteurs.NbLectures += 1;
  LireBloc(Serveur, Bloc);
  if (ecoute.Veut(TTypeEvenement::Aller)) EvenementAller(Serveur, Cle);
  while (!(DansIntervalle(Bloc.intervalle[1], Cle) || impasse || nil)) {
    if (Bloc.Arbre.NbNoeuds == 2 || Serveur == ServeurPrecedent || passes >= maxPasses) {
      // Impasse: the server cannot help; ask every server.
      Etat.Compteurs.NbMulticast += 1;
      LignesMulticast("Impasse");
      Etat.Compteurs.NbLectures += 1;
      impasse = true;
      Etat.Compteurs.NbImpasses += 1;
      if (ecoute.Veut(TTypeEvenement::Impasse)) {
        TEvenement e = NouvelEvenement(TTypeEvenement::Impasse);
        e.Serveur = Serveur;
        e.Cause = Bloc.Arbre.NbNoeuds == 2 ? "arbre" : Serveur == ServeurPrecedent ? pourquoi : "passes";
        e.Chemin = CheminSup;
        Emettre(e);
      }
      MulticastDe("impasse", Cle, Serveur, NumIntervalle);
      if (ecoute.Veut(TTypeEvenement::Multicast)) EvenementMulticast("impasse", Serveur, NumIntervalle, 0);
      static const TTexteFixe resultat("Résultat du multicasting :");
      T.Ligne(resultat, Serveur);
      continue;
    }

    // Algorithm A: correct the image from the server's trie.
    ++passes;
    if (trace) {
      T.Ligne("ALGORITHME A : Modifier l'arbre du client en fonction de l'arbre du serveur ", Serveur);
      DumpClient("Arbre du client (avant) :", Client);
      DumpServeur("Arbre du Serveur :");
    }
    Etat.Compteurs.NbTransformations += 1;
    Etat.Compteurs.NbAlgoA += 1;
    bool Modifie = false;
    const int32_t transferesAvant = Etat.Compteurs.NbNoeudsTransferes, noeudsAvant = A.NbNoeuds;
    AlgorithmeA(Client, IndD, IndM, CheminSup, Modifie);
    if (ecoute.Veut(TTypeEvenement::AlgoA)) {
      TEvenement e = NouvelEvenement(TTypeEvenement::AlgoA);
      e.Serveur = Serveur;
      e.Oui = Modifie;
      e.Noeuds = Etat.Compteurs.NbNoeudsTransferes - transferesAvant;
      e.NoeudsAvant = noeudsAvant;
      e.NoeudsApres = A.NbNoeuds;
      Emettre(e);
    }
    ControlesApresAjustement(Client);
    ServeurPrecedent = Serveur;
    pourquoi = "algo_a";
    if (!Modifie) continue;  // the next pass makes an impasse
    pourquoi = "meme_serveur";

    T.Ligne(LigneValidite());
    ParcoursImage(A, Cle, IndD, IndM, CheminSup, CheminInf);
    Serveur = A.Noeuds[IndM].Adresse;
    if (ecoute.Veut(TTypeEvenement::Image)) EvenementImage(Client, IndM, CheminSup);
    if (trace) {
      T.Ligne("Application de QXV sur le nouvel arbre du client  ", Client);
      T.Ligne("Ind_d =", IndD, "  Ind_m=", IndM);
    }
    if (Serveur != Nil && Serveur == ServeurPrecedent) continue;  // no read; impasse next
    if (Serveur != Nil) {
      if (trace) T.Ligne("Aller au serveur ", Serveur);
      Etat.Compteurs.NbLectures += 1;
      LireBloc(Serveur, Bloc);
      if (ecoute.Veut(TTypeEvenement::Aller)) EvenementAller(Serveur, Cle);
      continue;
    }

    // A Nil leaf after Algorithm A: the current server may keep the key's
    // range as a further interval; else ask every server.
    nil = true;
    Serveur = ServeurPrecedent;
    const int k = IntervalleDe(Bloc, Cle);
    if (k != 0) {
      NumIntervalle = k;
      continue;
    }
    MulticastNil(Client, Cle, IndM, Serveur, NumIntervalle);
  }

  // Algorithm B after an impasse that found the key in a bucket's range.
  if (impasse && NumIntervalle == 1) {
    const std::string sup = Bloc.intervalle[1].sup.Chaine();
    if (trace) {
      T.Ligne("ALGORITHME B : Modifier l'arbre du client en fonction de la case ", Serveur, " et de la borne sup de ",
              Serveur, " :", sup);
      T.Ligne("ind_d=", IndD, "    ind_m=", IndM);
      DumpClient("Arbre du client (avant) :", Client);
      DumpServeur("Arbre du serveur :");
    }
    Etat.Compteurs.NbTransformations += 1;
    Etat.Compteurs.NbAlgoB += 1;
    const int32_t transferesAvant = Etat.Compteurs.NbNoeudsTransferes, noeudsAvant = A.NbNoeuds;
    AlgorithmeB(Client, Serveur, CheminSup, IndM, sup);
    if (ecoute.Veut(TTypeEvenement::AlgoB)) {
      TEvenement e = NouvelEvenement(TTypeEvenement::AlgoB);
      e.Serveur = Serveur;
      // The path of the upper bound, as the algorithm inserts it.
      e.Chemin = CheminBorneHaute(sup);
      e.Noeuds = Etat.Compteurs.NbNoeudsTransferes - transferesAvant;
      e.NoeudsAvant = noeudsAvant;
      e.NoeudsApres = A.NbNoeuds;
      Emettre(e);
    }
    ControlesApresAjustement(Client);
    if (trace) T.Ligne("ind_d=", IndD, "    ind_m=", IndM);
  }
}

}  // namespace balsorine
