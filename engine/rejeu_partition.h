// SPDX-License-Identifier: GPL-3.0-or-later
// The partition check's walk, gathered and kept: the listings of the
// servers in walk order, each server's subtree, and the replay of the
// last complete walk by the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parcours_serveurs.h"

namespace balsorine {

// The last complete partition walk, kept so that the next one can replay
// what has not changed since. The walk is kept
// flat, in the order it met the servers: each entry is a server entered,
// with the extent of its subtree (the servers met from its own trie, then
// from theirs, up to the walk's return to the trie that named it), which
// follows it in the sequence. The walk's bytes are the servers' listings
// one after another, held by a few pieces (in the arena, or in a server's
// kept listing); an entry says where its listing begins among them, so
// that a subtree's listings are one run of those bytes.
struct TParcoursEnregistre {
  // Trivial, so that a subtree's entries are copied as one block.
  struct TEntree {
    int32_t serveur;
    uint32_t taille;     // entries of its subtree, itself included
    uint64_t version;    // of its record when met (0: not in the copy)
    uint64_t octet;      // where its listing begins in the walk's bytes
    int32_t cles;        // keys listed by its subtree
    // The bound the walk holds on leaving its subtree: held by the walk's
    // view of a server of the subtree (its upper bound, or a Nil leaf's).
    uint32_t longueurMaxFin;
    const char* maxFin;
  };
  static_assert(sizeof(TEntree) == 40, "a subtree's entries are copied as one block: kept small");
  std::vector<TEntree> entrees;
  std::vector<std::string_view> morceaux;  // the walk's bytes, in order
  std::vector<size_t> debuts;              // debuts[p]: where morceaux[p] begins
  size_t total = 0;                        // the walk's bytes
};

// What the partition check keeps from one walk to the next (Etat.RejeuPartition).
struct TRejeuPartition {
  std::vector<char> arene, nouvelleArene;  // listings copied in walk order
  TParcoursEnregistre dernier;  // the last complete walk (when valide)
  TParcoursEnregistre courant;  // the walk under way
  bool valide = false;
  const void* table = nullptr;  // Etat.ParcoursServeurs.Serveurs.data() the walk's views lie in
  std::vector<uint32_t> indice;   // dernier.entrees[indice[s]] is server s's, when its serveur is s
  std::vector<uint32_t> changes;  // changes[i]: entries of dernier before i whose server changed since
  std::vector<uint32_t> vus;      // vus[s] == marque: server s met by the walk under way
  uint32_t marque = 0;
  std::vector<uint32_t> ouvertes;  // the entries of the walk under way whose subtree is not yet left
  uint64_t entreesReprises = 0;  // servers the replays took whole, within a subtree
};

// The partition check at each server: its range begins where the one
// before ended and it was not met before, its listing goes to the trace,
// and the bound the walk holds (Max) moves to its end. The walk's listings
// are written together at its end, or before a fatal stop writes its
// lines: nothing else writes to the trace during a walk.
//
// The walk is kept (TParcoursEnregistre) and the next one replays it. A
// server whose record has the same version as when it was met has the same
// view, so the same steps, so the same servers entered from its trie; a
// subtree none of whose servers changed is therefore walked exactly as
// before, wherever it is entered from: the same listings in the same order
// (one run of the kept bytes), the same keys, the same bound on leaving it,
// and every check inside it passes again, since each depends only on the
// server before it, which lies in the subtree, except for the check of the
// subtree's first server, made against the bound the walk now holds. Only
// "not met before" depends on the rest of the walk: each server of a
// subtree passed whole is still marked met, and tested, in one pass over
// its entries. So the replay enters only the servers that changed and
// those above them, and passes the other subtrees whole.
//
// The replay writes nothing and stops at nothing: wherever it cannot go on
// as the plain walk would (a check that fails, a stack stop), it is
// dropped, and the plain walk runs from the start, which finds the fault
// at its exact point and writes its lines. A record that cannot be read is
// met by both at the same point, everything before it the same, so the
// listings gathered up to there are the same bytes.
class TParcoursPartition {
 public:
  // Pieces a walk may leave before the arena is rebuilt: a gathered write
  // costs the kernel per piece about what copying a short listing costs.
  static constexpr size_t MaxMorceaux = 64;
  static constexpr uint32_t Aucune = UINT32_MAX;

  // Max as the walk moves it: the bound where it lies, in the walk's view
  // of a server (the table of servers and their steps stay in place during
  // a walk), copied into Max when the walk ends.
  std::string_view maxCourant;

  explicit TParcoursPartition(std::string& max);

  // A kept walk to replay.
  bool PeutRejouer() const { return L.valide; }

  // A walk from the start: nothing gathered, no server met.
  void Commencer();

  // Server s may come next: not met before, and (but for server 0) its
  // range begins where the one before ended.
  bool Suit(int s, const TServeurParcouru& m);

  // Server s met: its entry opened (see Quitter), its listing gathered.
  uint32_t Entrer(int s, const TServeurParcouru& m);

  // The walk leaves the subtree of entry i.
  void Quitter(uint32_t i);

  // Before a replay: which kept servers changed since (MarquerChangements).
  void PreparerRejeu() { MarquerChangements(); }

  // During a replay, a leaf names server s: its kept subtree taken whole
  // (Passe) when none of its servers changed, Fin when that cannot be done
  // as the plain walk would (the check of s fails, or a server of the
  // subtree was met before), else Entrer: s is walked as usual.
  TVisiteServeurs::TPassage PasserGarde(int s);

  // Writes what the walk gathered (a walk cut short: the kept walk stays
  // the last complete one), and gives Max its value.
  void Verser();

  // The walk complete: its listings written, in a rebuilt arena when the
  // pieces were many, and the walk kept for the next one.
  void Terminer();

 private:
  std::string& Max;
  TRejeuPartition& L;
  const TParcoursEnregistre& R;  // the kept walk
  TParcoursEnregistre& N;        // the walk under way
  const int32_t clesDepart;
  size_t indiceMorceau = 0;  // the piece of R the last bytes taken from it lay in

  // Server s's entry in the kept walk, or Aucune.
  uint32_t EntreeGardee(int s) const;

  // changes[i]: the kept entries before i whose server changed since. A
  // record's copy keeps its version (never given twice) until it changes,
  // and the walk's view of a server is worked out anew only when the two
  // versions differ: a server whose copy has the version it had when the
  // kept walk met it has the view it had then.
  void MarquerChangements();

  // No server of the kept subtree of entry i changed.
  bool SousArbreInchange(uint32_t i) const;

  // The kept subtree of entry i, unchanged, taken whole: its entries, its
  // servers marked met (false: one was met before), its listings, its keys
  // and the bound on leaving it.
  bool PasserSousArbre(uint32_t i);

  // A server's listing: from where the kept walk has it when it is the
  // same, so that listings met in the same order as before make one piece.
  void Lister(int s, const TServeurParcouru& m);

  // Bytes a .. a + taille of the kept walk.
  void AjouterDuGarde(size_t a, size_t taille);

  // The kept piece that holds byte a: most often the one the last bytes
  // taken came from, or the next.
  size_t MorceauGarde(size_t a) const;

  void Ajouter(std::string_view m);
};

// Forgets the kept walk: the next partition walk is the plain one.
void OublierParcoursPartition();

}  // namespace balsorine
