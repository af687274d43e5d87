#include "runs/intervalle.h"

#include <deque>
#include <stdexcept>
#include <vector>

#include "engine/adressage.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/parcours.h"

namespace balsorine {

namespace {

// The greatest key a bucket can hold.
constexpr const char* PlusGrandeCle = "zzzzzzz";

// One server whose trie is being walked: the server listed by
// RequeteParcours (or the first server of the query) and where its walk
// stands. The levels replace the recursion of RequeteParcours: a chain of
// servers split one from the other can be hundreds long, so a level keeps
// only what the walk needs, the nodes in use and the intervals, not the
// whole record.
struct Niveau {
  int Serveur = 0;
  std::vector<TNoeud> Noeuds;  // nodes 1..NbNoeuds of the server's trie
  int NbIntervalles = 0;
  Tab1<TIntervalle, MaxIntervalles> intervalle{};
  TPile Pile{};
  int Suivant = 1;         // next node of the walk
  bool Arrete = false;     // the walk met the last leaf "||"
  bool EnAttente = false;  // the last leaf named a server listed above this level

  void Commencer(int serveur, const TBloc& B) {
    Serveur = serveur;
    const int n = B.Arbre.NbNoeuds;
    Noeuds.assign(&B.Arbre.Noeuds[1], &B.Arbre.Noeuds[1] + (n > 0 ? n : 0));
    NbIntervalles = B.NbIntervalles;
    for (int k = 1; k <= NbIntervalles; ++k) intervalle[k] = B.intervalle[k];
    InitialiserPile(Pile);
    Suivant = 1;
    Arrete = false;
    EnAttente = false;
  }
  // True when some interval of the server ends at P.
  bool SupEgal(std::string_view P) const {
    for (int k = 1; k <= NbIntervalles; ++k)
      if (intervalle[k].sup.Texte() == P) return true;
    return false;
  }
};

class Requete {
 public:
  Requete(const std::string& basse, const std::string& haute) : CleBasse(basse), CleHaute(haute) {}
  void Executer(int Client);
  TFichierEcriture Resultat;  // "d_freq.pas"

 private:
  void EcrireCle(std::string_view cle) { Resultat.Ligne(cle, "  "); }
  void EntrerServeur(int Serveur);
  void Parcourir();
  [[noreturn]] void ErreurPartition(int Serveur, const TBloc& B);
  // Marks a server listed; true when it was listed already. Each server is
  // named by the trie of the one it was split from only, and the listing
  // goes up in key order: a server met twice means the tries or the
  // intervals loop, and the query would never end.
  bool Vu(int Serveur) {
    const auto k = static_cast<size_t>(Serveur);
    if (k >= vus_.size()) vus_.resize(k + 1, false);
    const bool deja = vus_[k];
    vus_[k] = true;
    return deja;
  }
  // Scans for the server whose range begins at Max, until the query ends.
  void Balayer();

  const std::string& CleBasse;
  const std::string& CleHaute;
  bool Fini = false;
  std::string Max;
  std::string chemin_;
  TBloc lu_;                    // the record of the server being entered
  std::deque<Niveau> niveaux_;  // references stay valid as it grows
  size_t profondeur_ = 0;       // levels in use
  std::vector<bool> vus_;       // vus_[s]: server s listed
};

void Requete::ErreurPartition(int Serveur, const TBloc& B) {
  Resultat.Ligne("!!!! PROBLEME !!!! ");
  Resultat.Ligne("ERREUR sur PARTITION !!! ", " Serveur : ", Serveur);
  Resultat.Ecrire(" max =", Max);
  Resultat.Ecrire(" Bloc.intervalle[1].inf =", B.intervalle[1].inf.Texte());
  Resultat.FermerSansErreur();
  throw ArretFatal("ERREUR sur partition !!!");
}

// RequeteParcours up to its walk: reads the server, checks that its range
// begins at Max, lists it with its keys up to CleHaute, and, unless the
// query is over, adds a level for the walk of its trie.
void Requete::EntrerServeur(int Serveur) {
  const TBloc& B = lu_;
  LireBloc(Serveur, lu_);
  if (Vu(Serveur)) ErreurPartition(Serveur, B);
  if (B.intervalle[1].inf.Texte() != Max) ErreurPartition(Serveur, B);
  Max.assign(B.intervalle[1].sup.Texte());

  Resultat.FinLigne();
  Resultat.Ligne("Serveur ", Serveur, "    Nombre de clés : ", B.NbCles);
  Resultat.Ligne("Intervalle(", B.NbIntervalles < 10 && B.NbIntervalles >= 0 ? " " : "", B.NbIntervalles, ") : ");
  for (int k = 1; k <= B.NbIntervalles; ++k)
    Resultat.Ligne('>', B.intervalle[k].inf.Texte(), "  ,   <=", B.intervalle[k].sup.Texte());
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
  if (Fini) return;

  if (niveaux_.size() <= profondeur_) niveaux_.emplace_back();
  niveaux_[profondeur_++].Commencer(Serveur, B);
}

// The trie walks of the levels in use, deepest first; a leaf naming another
// server enters it (one level more), and the walk of the level below goes on
// when that server's walk is over. Fini ends every level at once.
void Requete::Parcourir() {
  TElementPile e;
  while (profondeur_ > 0) {
    Niveau& N = niveaux_[profondeur_ - 1];
    if (N.EnAttente) {
      N.EnAttente = false;
      if (!Fini) Depiler(N.Pile, e);
    }
    if (N.Arrete || Fini || N.Suivant > static_cast<int>(N.Noeuds.size())) {
      --profondeur_;
      continue;
    }
    const int i = N.Suivant++;
    const TNoeud noeud = N.Noeuds[static_cast<size_t>(i - 1)];
    if (!noeud.EstFeuille()) {
      Empiler(N.Pile, TElementPile{noeud.Digit, i});
      continue;
    }
    if (noeud.Adresse == Nil) {
      chemin_ = Chemin(N.Pile);
      if (chemin_ == "||")
        N.Arrete = true;
      else if (N.SupEgal(chemin_))
        Max = chemin_;  // a range this server keeps without keys
    } else if (noeud.Adresse != N.Serveur) {
      N.EnAttente = true;
      EntrerServeur(noeud.Adresse);
      continue;
    }
    if (!N.Arrete && !Fini) Depiler(N.Pile, e);
  }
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
      Parcourir();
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
  Resultat.Creer(CheminDe("d_freq.pas"));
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
    Vu(ServeurDepart);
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
  if (!Fini && IntervalleDepart == 1) {
    if (niveaux_.empty()) niveaux_.emplace_back();
    niveaux_[0].Commencer(ServeurDepart, Bloc);
    profondeur_ = 1;
    Parcourir();
  }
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
