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
#include "engine/trace.h"

namespace balsorine {

void VerifierArbre(const TArbre& T, int N) {
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ecrire("Contenu d'un Arbre :");
  // The leaf's line "path-->address" is built beside the stack's digits
  // (what Chemin of the stack gives: the digits and '|'), and the lines go
  // to the file a block at a time. A path with a byte above ASCII goes
  // through the text conversion, part by part as Ligne sends it. The
  // stack's depth is counted here; a push on a full stack or a pop of an
  // empty one makes the stack's own fatal stop, after the lines before it.
  constexpr size_t Fleche = 3;
  char chemin[MaxPile + 1];
  int sommet = 0;
  int horsAscii = 0;  // digits of the path above ASCII
  char bloc[4096];
  constexpr size_t MaxLigne = MaxPile + 1 + Fleche + 20 + 2;
  size_t plein = 0;
  auto vider = [&] {
    f.EcrireOctets(std::string_view(bloc, plein));
    plein = 0;
  };
  for (int i = 1; i <= N; ++i) {
    const TNoeud& n = T.Noeuds[i];
    if (!n.EstFeuille()) {
      if (sommet == MaxPile) {
        vider();
        TPile pleine;
        pleine.Sommet = MaxPile;
        Empiler(pleine, TElementPile{n.Digit, i});
      }
      chemin[sommet++] = n.Digit;
      horsAscii += static_cast<unsigned char>(n.Digit) >= 0x80;
      continue;
    }
    const auto l = static_cast<size_t>(sommet) + 1;
    chemin[l - 1] = Barre;
    if (horsAscii == 0) {
      if (sizeof bloc - plein < MaxLigne) vider();
      char* p = bloc + plein;
      std::memcpy(p, chemin, l);
      std::memcpy(p + l, "-->", Fleche);
      char* fin = EcrireNombreEn(p + l + Fleche, n.Adresse);
      *fin++ = '\r';
      *fin++ = '\n';
      plein = static_cast<size_t>(fin - bloc);
    } else {
      vider();
      f.Ligne(std::string_view(chemin, l), "-->", n.Adresse);
    }
    if (sommet == 0) {
      vider();
      TPile vide;
      InitialiserPile(vide);
      TElementPile E;
      Depiler(vide, E);
    }
    --sommet;
    horsAscii -= static_cast<unsigned char>(chemin[sommet]) >= 0x80;
  }
  vider();
  if (sommet == 0) return;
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
// The walk's listings are written together at its end, or before a fatal
// stop writes its lines: nothing else writes to the trace during a walk.
// A server's listing is taken where the last complete walk left it when
// its generation is the same; between two walks few servers change, so
// most listings follow each other in the arena and make long pieces.
struct TVisitePartition : TVisiteServeurs {
  // Pieces a walk may leave before the arena is rebuilt: a gathered write
  // costs the kernel per piece about what copying a short listing costs.
  static constexpr size_t MaxMorceaux = 64;

  std::string& Max;
  // Max as the walk moves it: the bound where it lies, in the walk's view
  // of a server (the table of servers and their steps stay in place during
  // a walk), copied into Max when the walk ends.
  std::string_view maxCourant;
  std::vector<uint8_t> Vus;  // Vus[s]: server s met
  TListageSuivi& L;
  size_t total = 0;  // bytes of the walk's listings so far

  TVisitePartition(std::string& max, TListageSuivi& listage) : Max(max), maxCourant(Max), L(listage) {
    // The kept listings the places point into move with the table of
    // servers: the table is sized for every server the walk can meet (one
    // it reads is below the block file's record count), and the places
    // are dropped if it moved since.
    TParcoursServeurs& P = Etat.ParcoursServeurs;
    const auto records = static_cast<size_t>(std::max(Etat.FichierBlocs.nbRecords, 0));
    if (P.Serveurs.size() < records) P.Serveurs.resize(records);
    Vus.assign(records, 0);
    if (L.table != P.Serveurs.data()) {
      L.table = P.Serveurs.data();
      L.complet = 0;
    }
    ++L.dernier;
    L.morceaux.clear();
    L.vus.clear();
  }

  bool Serveur(int s, const TServeurParcouru& m) override {
    // ControlerSuite's check, with the listings gathered so far written
    // before the broken partition's lines.
    const auto k = static_cast<size_t>(s);
    if (k >= Vus.size()) Vus.resize(k + 1, 0);
    if (Vus[k] || (s != 0 && m.inf.Texte() != maxCourant)) {
      Verser();
      PartitionRompue(Etat.FichierTrace, s, maxCourant, m.inf.Texte());
    }
    Vus[k] = 1;
    maxCourant = m.sup.Texte();
    Garder(s, m);
    Etat.NbClesListees += m.NbCles;
    return true;
  }
  void NilBorne(std::string_view Borne) override { maxCourant = Borne; }
  void AvantArret() override { Verser(); }

  void Garder(int s, const TServeurParcouru& m) {
    const auto k = static_cast<size_t>(s);
    if (k >= L.places.size()) L.places.resize(k + 1);
    const TListageSuivi::TPlace& p = L.places[k];
    const bool garde = L.complet != 0 && p.parcours == L.complet && p.generation == m.generation;
    const char* debut = garde ? p.debut : m.liste.data();
    const size_t taille = m.liste.size();
    std::string_view* dernier = L.morceaux.empty() ? nullptr : &L.morceaux.back();
    if (dernier && dernier->data() + dernier->size() == debut)
      *dernier = std::string_view(dernier->data(), dernier->size() + taille);
    else
      L.morceaux.emplace_back(debut, taille);
    L.vus.push_back({s, m.generation, debut, taille});
    total += taille;
  }

  // Writes what the walk gathered (a walk cut short: the places stay those
  // of the last complete walk), and gives Max its value.
  void Verser() {
    Max.assign(maxCourant);
    maxCourant = Max;
    Etat.FichierTrace.EcrireMorceaux(L.morceaux);
    L.morceaux.clear();
  }

  // The walk complete: its listings written, and their places kept for the
  // next walk, in a rebuilt arena when the pieces were many.
  void Terminer() {
    if (L.morceaux.size() <= MaxMorceaux) {
      Verser();
    } else {
      L.nouvelleArene.clear();
      L.nouvelleArene.reserve(total);
      for (const std::string_view m : L.morceaux) L.nouvelleArene.insert(L.nouvelleArene.end(), m.begin(), m.end());
      const char* base = L.nouvelleArene.data();
      for (TListageSuivi::TVu& v : L.vus) {
        v.debut = base;
        base += v.taille;
      }
      L.morceaux.assign(1, std::string_view(L.nouvelleArene.data(), L.nouvelleArene.size()));
      Verser();
      L.arene.swap(L.nouvelleArene);  // the bytes stay where they are
    }
    for (const TListageSuivi::TVu& v : L.vus)
      L.places[static_cast<size_t>(v.serveur)] = {L.dernier, v.generation, v.debut};
    L.complet = L.dernier;
  }
};

}  // namespace

void VerifierPartition(int Serveur, std::string& Max) {
  TVisitePartition visite(Max, Etat.ParcoursServeurs.Listage);
  try {
    visite.Serveur(Serveur, ServeurParcouru(Serveur));
    ParcourirServeurs(Serveur, visite);
  } catch (...) {
    // A record that cannot be read ends the walk: the listings before it
    // stay in the trace, as if each had been written when met.
    try {
      visite.Verser();
    } catch (...) {
    }
    throw;
  }
  visite.Terminer();
}

}  // namespace balsorine
