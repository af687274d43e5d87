// SPDX-License-Identifier: GPL-3.0-or-later
// The events of the engine: what happens to one key as it happens (the
// walk of the client's image, the servers visited, the corrections of the
// image, the multicasts, the insertions, the splits, the fatal stops),
// for the event log of the console and the views of the window.
//
// A listener (TEcouteur) is set on the state in Etat.Evenements.Ecouteur,
// with the kinds it wants (Types, a bit per kind, read from the listener
// when it is set). Each emission point tests the bit of its kind before
// building anything: with no listener the mask is empty, so that test is
// the whole cost, and a listener of two kinds pays for those two only. The
// emission points never change the state, the trace or any file.
//
// A split and a new server are handed over as views into the blocks
// (TEclatementVu, TNouveauServeurVu); the whole event is built from them
// only for a listener that reads it, so that the slider's recorder copies
// what its replay needs and nothing more.
//
// Every event carries the run that made it, the number of the data line
// being handled (0 when none: a range query, the road of one key), and the
// client and key where they apply (0 and empty otherwise).
#pragma once

#include <cassert>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace balsorine {

enum class TRun : uint8_t { Execution, Recherche, Convergence, Intervalle, Chemin };

enum class TTypeEvenement : uint8_t {
  Image,           // the walk of the client's image to a leaf
  Aller,           // the client goes to a server (one counted read)
  AlgoA,           // Algorithm A with the server's trie
  Impasse,         // the server cannot help: a multicast follows
  Nil,             // a Nil leaf met: a multicast follows
  Multicast,       // the message to every server, and the server found
  AlgoB,           // Algorithm B with the found bucket's upper bound
  Insertion,       // the key stored in a bucket, or already there
  Recherche,       // a search: the key found in a bucket, or not
  Eclatement,      // a split of a full server
  NouveauServeur,  // a server made for a range kept as a further interval
  Arret,           // a fatal stop
};
constexpr int NbTypesEvenements = 12;

// A set of kinds, one bit per kind.
using TTypesEvenements = uint32_t;
constexpr TTypesEvenements TypeSeul(TTypeEvenement t) { return TTypesEvenements{1} << static_cast<int>(t); }
constexpr TTypesEvenements TousLesTypes = (TTypesEvenements{1} << NbTypesEvenements) - 1;
// The kinds a slider over the growth of the file replays.
constexpr TTypesEvenements TypesCroissance =
    TypeSeul(TTypeEvenement::Eclatement) | TypeSeul(TTypeEvenement::NouveauServeur);

// Names used by the event log and the texts ("image", "algo_a", ...).
const char* NomType(TTypeEvenement t);
const char* NomRun(TRun r);

struct TBornes {
  std::string inf;  // exclusive
  std::string sup;  // inclusive
};

// One tagged record for every kind. The fields that a kind does not use
// keep their defaults; the comment of each field says which kinds fill it.
struct TEvenement {
  TTypeEvenement Type = TTypeEvenement::Image;
  TRun Run = TRun::Execution;
  int32_t Ligne = 0;
  int32_t Client = 0;
  std::string Cle;

  // image: the server the leaf names (-1 Nil); aller, algo_a, impasse: the
  // server; multicast, algo_b, insertion, recherche: the server found or
  // holding the key; eclatement: the old server; nouveau_serveur: the
  // server that kept the range.
  int32_t Serveur = -1;
  // eclatement, nouveau_serveur: the new server.
  int32_t Nouveau = -1;
  // image: the leaf's index in the image; multicast: the leaf that learns
  // the server found (0 when none does); nil: the Nil leaf.
  int32_t Feuille = 0;
  // image: the leaf's bound (its path followed by '|'); algo_b: the path
  // inserted; eclatement: the split string; impasse: the bound of the leaf
  // the last walk of the image ended on.
  std::string Chemin;
  // aller: interval 1 of the server; multicast: the interval found;
  // eclatement: interval 1 of the old server after the split;
  // nouveau_serveur: the new server's interval; recherche of a road: the
  // interval that holds the key.
  TBornes Intervalle;
  // eclatement: interval 1 of the new server.
  TBornes IntervalleNouveau;
  // aller: the server's interval 1 covers the key; algo_a: the image
  // changed; insertion: the key was already there; recherche: found.
  bool Oui = false;
  // multicast: the index of the interval found (1: the bucket's range);
  // recherche of a road: the index of the interval that holds the key.
  int32_t NumIntervalle = 0;
  // multicast: "nil" or "impasse". impasse: why the server cannot guide
  // the client: "arbre" (its trie has 2 nodes), "algo_a" (Algorithm A
  // taught the image nothing), "meme_serveur" (the walk after Algorithm A
  // named the same server again), "passes" (the client went back and forth
  // too long).
  const char* Cause = "";
  // algo_a, algo_b: nodes transferred and the image's node count before
  // and after.
  int32_t Noeuds = 0;
  int32_t NoeudsAvant = 0;
  int32_t NoeudsApres = 0;
  // eclatement: the keys that moved to the new server, and the further
  // intervals that the old server keeps.
  std::vector<std::string> ClesDeplacees;
  std::vector<TBornes> IntervallesPartages;
  // arret: the text of the error box. image, first of a road: what the
  // road says before the walk (the key it was given cut to 7 letters).
  std::string Texte;
};

// What a split shows, as views into the engine's own blocks: valid during
// the call that hands it over only.
struct TEclatementVu {
  int32_t Serveur = 0;  // the old server
  int32_t Nouveau = 0;
  std::string_view Chemin;  // the split string
  TIntervalle Intervalle;   // interval 1 of the old server after the split
  TIntervalle IntervalleNouveau;
  std::span<const TCle> ClesDeplacees;
  std::span<const TIntervalle> IntervallesPartages;  // kept by the old server
};

// A new server made for the range kept as a further interval of Serveur.
struct TNouveauServeurVu {
  int32_t Serveur = 0;
  int32_t Nouveau = 0;
  TIntervalle Intervalle;  // the new server's interval
};

// The whole event of a split or of a new server, stamped with the context.
TEvenement EvenementDe(const TEclatementVu& v);
TEvenement EvenementDe(const TNouveauServeurVu& v);

class TEcouteur {
 public:
  virtual ~TEcouteur() = default;
  virtual void Recevoir(const TEvenement& e) = 0;
  // The kinds this listener wants; it receives no other. Read once, when
  // the listener is set.
  virtual TTypesEvenements Types() const { return TousLesTypes; }
  // A split and a new server come through these. By default they build the
  // whole event and hand it to Recevoir; a listener that needs less reads
  // the views and builds nothing.
  virtual void RecevoirEclatement(const TEclatementVu& v) { Recevoir(EvenementDe(v)); }
  virtual void RecevoirNouveauServeur(const TNouveauServeurVu& v) { Recevoir(EvenementDe(v)); }
  // The kinds this listener reads as whole events, which carry the client
  // and the key: by default every kind it wants. When none is left (the
  // growth's kinds read through the views only) the addressing does not
  // stamp the client and the key of each line. Read once, when set.
  virtual TTypesEvenements TypesComplets() const { return Types(); }
};

// Where events go, and the context they are stamped with. Set by the runs
// (Run, Ligne) and the addressing (Client, Cle, only when some whole event
// is read). Types and Complets are empty whenever Ecouteur is null.
struct TContexteEvenements {
  TEcouteur* Ecouteur = nullptr;
  TTypesEvenements Types = 0;
  // The kinds wanted as whole events (within Types): Client and Cle are
  // stamped only when some is.
  TTypesEvenements Complets = 0;
  TRun Run = TRun::Execution;
  int32_t Ligne = 0;
  int32_t Client = 0;
  std::string Cle;

  // Some listener wants events of kind t.
  bool Veut(TTypeEvenement t) const { return (Types & TypeSeul(t)) != 0; }
  // Some listener wants events of some kind.
  bool Ecoute() const { return Types != 0; }
  // Some listener reads whole events, with their client and key.
  bool VeutContexte() const { return Complets != 0; }
};

// The interval of two bounds (at most 7 characters each, as a block keeps
// them), and its bounds as text.
TIntervalle IntervalleDeBornes(std::string_view inf, std::string_view sup);
inline TIntervalle IntervalleDeBornes(const TBornes& b) { return IntervalleDeBornes(b.inf, b.sup); }
inline TBornes BornesTexte(const TIntervalle& I) { return TBornes{I.inf.Chaine(), I.sup.Chaine()}; }

// The intervals of one server, in place: a server has at most
// MaxIntervalles. Indexed from 0, like a vector.
struct TIntervallesServeur {
  int32_t Nombre = 0;
  TIntervalle Elements[MaxIntervalles];

  size_t size() const { return static_cast<size_t>(Nombre); }
  bool empty() const { return Nombre == 0; }
  const TIntervalle* begin() const { return Elements; }
  const TIntervalle* end() const { return Elements + Nombre; }
  TIntervalle& operator[](size_t i) { return Elements[i]; }
  const TIntervalle& operator[](size_t i) const { return Elements[i]; }
  void push_back(const TIntervalle& I) {
    assert(Nombre < MaxIntervalles);
    Elements[Nombre++] = I;
  }
};

// One step of the growth of the file: a split or a new server for a kept
// range, at a data line. Replayed from server 0 covering every key, the
// steps give the servers and their ranges after any line. A plain record,
// bounds as the blocks hold them: recording a step allocates nothing.
struct TEtapeCroissance {
  int32_t Ligne = 0;
  bool Eclatement = true;  // false: a new server for a kept range
  int32_t Ancien = 0;
  int32_t Nouveau = 0;
  TIntervalle IntervalleAncien;  // eclatement: interval 1 of the old server after
  TIntervalle IntervalleNouveau;
  TIntervallesServeur IntervallesPartages;  // eclatement: kept by the old server
};

// Keeps the events of a run in memory (and the growth steps apart, for a
// slider over the lines), and passes on to Suivant, when set, the events of
// the kinds Suivant wants. With SeulementCroissance it wants the growth's
// kinds and those of Suivant only, and counts what it receives; set it before the
// recorder is installed.
class TEnregistreur : public TEcouteur {
 public:
  explicit TEnregistreur(TEcouteur* suivant = nullptr) : Suivant(suivant) {}
  void Recevoir(const TEvenement& e) override;
  void RecevoirEclatement(const TEclatementVu& v) override;
  void RecevoirNouveauServeur(const TNouveauServeurVu& v) override;
  TTypesEvenements Types() const override;
  TTypesEvenements TypesComplets() const override;
  void Vider();
  int Nombre(TTypeEvenement t) const { return Compte[static_cast<int>(t)]; }

  std::vector<TEvenement> Evenements;
  std::vector<TEtapeCroissance> Croissance;
  // Keep only the growth steps (the full events of 3000 keys are many).
  bool SeulementCroissance = false;
  TEcouteur* Suivant = nullptr;

 private:
  int Compte[NbTypesEvenements] = {};
};

// Sets the listener and the kinds it wants (e->Types()), and returns the one
// it replaces.
TEcouteur* FixerEcouteur(TEcouteur* e);

// Sets the run and line 0 (the start of a run or of one client's search).
void DebutRunEvenements(TRun r);
// The next data line is read.
void LigneEvenements();
// The lines of a run are done: later events have no line, client or key.
void FinLignesEvenements();

// A record of the given kind stamped with the context. Emettre hands it to
// the listener when the listener wants its kind.
TEvenement NouvelEvenement(TTypeEvenement t);
void Emettre(const TEvenement& e);
// A split and a new server, handed over as views; the caller has tested
// that the kind is wanted.
void EmettreEclatement(const TEclatementVu& v);
void EmettreNouveauServeur(const TNouveauServeurVu& v);

// Installs a listener for a scope and puts the former one back after it.
class TEcouteurTemporaire {
 public:
  explicit TEcouteurTemporaire(TEcouteur* e) : ancien_(FixerEcouteur(e)) {}
  ~TEcouteurTemporaire() { FixerEcouteur(ancien_); }
  TEcouteurTemporaire(const TEcouteurTemporaire&) = delete;
  TEcouteurTemporaire& operator=(const TEcouteurTemporaire&) = delete;

 private:
  TEcouteur* ancien_;
};

}  // namespace balsorine
