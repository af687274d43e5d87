// SPDX-License-Identifier: GPL-3.0-or-later
// The block file "fichier.pas": one record of 16204 bytes per server,
// record i at byte offset i x 16204 holding server i. No header.
//
// The record layout, its encoding and its checks are in
// engine/enregistrement.h.
//
// Reads are served from a copy of the meaningful part of the records kept in
// memory, which every write keeps equal to the file. The copy is dropped at
// the start of each run (OuvrirSessionBlocs), so that a file changed or
// truncated between runs is read again and its faults are reported.
//
// A run that appends its records may hold them (TenirEcrituresBlocs): the
// records appended from then on are kept in memory in the file's layout,
// later writes of them change that memory, and VerserEcrituresBlocs sends
// them all in one write. Holding ends before the file would pass the size
// limit of the process or a quarter of the disk's free space: from there
// the records are written as they come, and a full disk or a size limit
// stops the run at the same record, with the same bytes in the file.
//
// The block file and its records belong to the default set of limits
// (engine/limites.h). Under other limits, or when the run's options ask
// for it (TReglages::ServeursEnMemoire), the servers live in memory
// instead, behind the same calls: CreerFichierBlocs writes no file,
// LireBloc and EcrireBloc read and write the servers held, each holding
// what it holds and no more (TServeurMemoire), and the multicast's
// questions (IntervalleEnCopie, ServeurPossible) are answered from them and
// from an index of their intervals (TIndexIntervalles).
//
// LireBloc and EcrireBloc move no counter: the callers count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/enregistrement.h"
#include "engine/types.h"

namespace balsorine {

// Copies the meaningful part of a block (the rest of dest is kept).
void CopierBloc(TBloc& dest, const TBloc& src);

// The meaningful part of a record, as the in-memory copy keeps it.
// The two fields a reader asks about every record come first, on one
// cache line: the partition walk asks them for every server it passes.
struct TCopieBloc {
  bool charge = false;
  // Changes whenever the copy does, never given twice in a process: a
  // reader may keep what it derived from a record while this stays the same.
  uint64_t version = 0;
  uint8_t tete[disque::OffsetNoeuds];  // bytes 0..199 as encoded
  std::vector<TNoeud> noeuds;          // nodes 1..NbNoeuds
};

// A record held in memory: its bytes as the file would hold them, up to the
// last one written (zeros beyond), and the node count of its last 4 bytes.
struct TRecordTenu {
  std::vector<uint8_t> octets;
  uint8_t compte[4] = {};
};

// Records premier .. premier + records.size() - 1, held in memory.
struct TEcrituresTenues {
  bool actif = false;
  int64_t limite = 0;  // the file's size, held records included, stays within it
  int premier = 0;
  std::vector<TRecordTenu> records;
};

// The interval of a record of the in-memory copy with a single interval,
// its bounds as comparable numbers (BorneComparable): a multicast passes
// the servers that do not hold its key without reading their copies.
// Records with several intervals, and records not in the copy, have the
// widest interval [0, max], which every key of at least one character
// (a number of at least 1) passes, so that they are always looked at.
struct TBornesCopie {
  uint64_t inf = 0, sup = UINT64_MAX;
};

// The intervals of the servers held in memory, ordered by their upper
// bound (BorneComparable), each with its lower bound: a multicast finds
// the server of a key in one look-up. Empty intervals hold no key and are
// not listed. Intervals that overlap (counted pair by pair of neighbours:
// a server's new interval may be written before the old one gives it up)
// send the multicast back to asking the servers in turn.
struct TIndexIntervalles {
  struct TPlace {
    // Mutable so that a bound may change where the entry lies, when the
    // change keeps the entry between the same neighbours.
    mutable uint64_t sup;
    int serveur;
    uint64_t inf;
    auto operator<=>(const TPlace&) const = default;
  };
  std::map<TPlace, int> nombre;  // how many times each interval is held
  int chevauchements = 0;        // neighbours that overlap, and repeats
  // The interval last entered or changed, while none has left since: a
  // split enters the new server's interval right after the old one's.
  std::map<TPlace, int>::iterator dernier;
  bool dernierValide = false;
};

// The keys or the intervals of a server held in memory. Up to Locaux of
// them are held in the server's record itself, more in a place of their
// own: a study in random order reads a different server for each key, and
// then finds a small bucket and a single interval on the cache lines it
// reads anyway, and a server makes fewer allocations.
template <typename T, size_t Locaux>
class TPetitTableau {
 public:
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T* data() { return n_ <= Locaux ? locaux_ : tas_.data(); }
  const T* data() const { return n_ <= Locaux ? locaux_ : tas_.data(); }
  T* begin() { return data(); }
  T* end() { return data() + n_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + n_; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  void assign(const T* debut, const T* fin) {
    n_ = static_cast<size_t>(fin - debut);
    if (n_ <= Locaux) {
      std::copy(debut, fin, locaux_);
      if (tas_.capacity() != 0) tas_ = {};
    } else {
      tas_.assign(debut, fin);  // in the place held already when it is large enough
    }
  }
  // x enters at place p (from 0), those from p on moving up. A place of
  // their own grows by an eighth at least, as a bucket takes its keys one
  // by one: a few moves of the bucket, and little room held unused.
  void inserer(size_t p, const T& x) {
    if (n_ >= Locaux && tas_.capacity() == n_) tas_.reserve(n_ + std::max(n_ / 8, Locaux));
    resize(n_ + 1);
    T* d = data();
    std::copy_backward(d + p, d + n_ - 1, d + n_);
    d[p] = x;
  }
  // The first min(n, size()) kept, the new ones value-initialised.
  void resize(size_t n) {
    if (n <= Locaux) {
      if (n_ > Locaux) {
        std::copy(tas_.begin(), tas_.begin() + static_cast<std::ptrdiff_t>(n), locaux_);
        tas_ = {};
      }
      for (size_t i = n_; i < n; ++i) locaux_[i] = T{};
    } else if (n_ <= Locaux) {
      tas_.assign(locaux_, locaux_ + n_);
      tas_.resize(n);
    } else {
      tas_.resize(n);
    }
    n_ = n;
  }

 private:
  size_t n_ = 0;
  T locaux_[Locaux] = {};
  std::vector<T> tas_;
};

// A server held in memory, under limits other than the default set's: its
// keys, its intervals and its trie's nodes 1..NbNoeuds; its version changes
// whenever it does, never given twice while the state lives. The nodes keep
// a gap of free places where nodes last entered (noeuds[trou .. trou +
// tailleTrou - 1]): a trie that grows at the same place split after split
// (server 0 of a descending study, split at its first leaf) takes the new
// nodes without moving those after them.
struct TServeurMemoire {
  TPetitTableau<TCle, 4> cles;
  TPetitTableau<TIntervalle, 1> intervalles;
  std::vector<TNoeud> noeuds;
  size_t trou = 0, tailleTrou = 0;
  uint64_t version = 0;
  // The index's entry of interval 1, while it is there.
  std::map<TIndexIntervalles::TPlace, int>::iterator entree;
  bool indexe = false;
  int NbNoeuds() const { return static_cast<int>(noeuds.size() - tailleTrou); }
};

// A change of a buffer's trie since it held a server's: Nombre nodes
// entered at Position, those from Position on moving up (Nombre 0: node
// Position changed).
struct TEditionArbre {
  int Position = 0;
  int Nombre = 0;
};

// What one of the engine's two block buffers (Etat.Bloc, Etat.Bloc2) is
// known to hold of a server held in memory, as the server was at its
// version: its keys, its interval 1, its intervals 2..intervalles, its trie,
// each for as long as the buffer's part has not changed since
// (ClesModifiees, IntervallesModifies, ArbreModifie). A read copies only
// the parts the buffer does not hold already, a write stores only the parts
// that changed: server 0 of a descending study, read and written for each
// key, holds a trie and intervals that name every server, and is not
// copied whole each time.
struct TSynchroBloc {
  int serveur = -1;
  uint64_t version = 0;
  bool cles = false;
  int cleInseree = 0;    // the keys, but for one entered at this place since (0: none)
  bool premier = false;  // interval 1
  int intervalles = 0;   // intervals 2..intervalles
  bool arbre = false;    // the trie, but for the changes listed
  std::vector<TEditionArbre> editions;
};

// The open block file and its in-memory copy; or, in memory, the servers.
struct TFichierBlocs {
  int fd = -1;
  std::filesystem::path chemin;
  int nbRecords = 0;               // records in the file, held ones included
  std::vector<TCopieBloc> copie;   // copie[i]: server i
  std::vector<TBornesCopie> bornes;  // bornes[i]: of copie[i], kept in step with it
  TEcrituresTenues tenues;
  bool enMemoire = false;                 // the servers are held in memory, no file
  std::vector<TServeurMemoire> serveurs;  // serveurs[i]: server i, in memory
  TSynchroBloc synchro[2];                // of Etat.Bloc and Etat.Bloc2
  TIndexIntervalles index;
  // The plain way for the servers held in memory, kept to check the other
  // against: every read and write copies the whole server, and a multicast
  // asks the servers in turn. Kept when the file is closed.
  bool cheminSimple = false;
  // The buffers of the writes, kept zero beyond what each record last held
  // there, so that a record is written without clearing its 16 KB: one
  // record encoded (its nodes 1..noeudsSales may be non-zero), and the held
  // records sent a few at a time (place i: its first sales[i] bytes).
  std::vector<uint8_t> record;
  int noeudsSales = 0;
  std::vector<uint8_t> envoi;
  std::vector<size_t> sales;

  TFichierBlocs() = default;
  TFichierBlocs(const TFichierBlocs&) = delete;
  TFichierBlocs& operator=(const TFichierBlocs&) = delete;
  ~TFichierBlocs();
  // Sends the held records (a failure is not reported: the runs send them
  // themselves first) and closes the file.
  void Fermer() noexcept;
};

// DernierServeur := 0; creates "fichier.pas" anew in the working directory
// (in memory, under other limits than the default set or when
// Etat.Reglages.ServeursEnMemoire is set), sets Bloc to the empty server 0
// and writes it as record 0. With Tenir, the records are held from record
// 0 on, as TenirEcrituresBlocs holds those appended: a run that rewrites
// server 0 for each key (descending order) then sends it once.
void CreerFichierBlocs(bool Tenir = false);
// DernierServeur := DernierServeur + 1; returns the new number.
int NouveauServeur();
// Reads record Numero into B. A record that is not yet in the in-memory
// copy is read from the disk and checked (DefautEnregistrement): a damaged
// one is an ErreurES on "fichier.pas" with the cause CauseEndommage and the
// record number in its detail.
void LireBloc(int Numero, TBloc& B);
// Writes B as record Numero.
void EcrireBloc(int Numero, const TBloc& B);
// The index of the last interval of record Numero that holds the key (0
// when none does), from the in-memory copy, without decoding the record:
// what IntervalleDe would find after LireBloc. -1 when the record is not
// in the copy: the caller reads it with LireBloc, which reports its faults.
int IntervalleEnCopie(int Numero, std::string_view Cle);
// A string of at most LongueurCle bytes as a number that orders strings as
// they compare byte by byte, a proper prefix first: its bytes, zeros up to
// LongueurCle, then its length.
uint64_t BorneComparable(std::string_view S);
// The first server from Depuis to Dernier for which IntervalleEnCopie may
// give anything but 0; Dernier + 1 when it gives 0 for all of them. An
// empty key, or one longer than LongueurCle, is not compared: Depuis.
int ServeurPossible(int Depuis, int Dernier, std::string_view Cle);
// Etat.Bloc or Etat.Bloc2 is about to change its keys, its intervals
// Premier..Dernier (moved ones included), or its trie: under limits other
// than the default set's, that part is no longer taken for the server the
// buffer was read from or written to. Every change of those two buffers
// other than by LireBloc and CopierBloc is preceded by one of these calls
// (a key or node count that is not the server's is taken for a change even
// without one).
void ClesModifiees(const TBloc& B);
// The same for a key entering the bucket at Position, the keys from
// Position on moving up: a write of the buffer then stores that key only.
void CleInseree(const TBloc& B, int Position);
void IntervallesModifies(const TBloc& B, int Premier, int Dernier);
void ArbreModifie(const TBloc& B);
// The same for node i of the trie alone; for Nombre nodes entering the
// trie at Position, the nodes from Position on moving up (what they then
// hold is told by this call too). A write of the buffer then stores those
// nodes only.
void NoeudModifie(const TBloc& B, int i);
void NoeudsInseres(const TBloc& B, int Position, int Nombre);
// Start of a run on an existing file: sends the held records, drops the
// in-memory copy and checks that the file still holds DernierServeur + 1
// records.
void OuvrirSessionBlocs();
// The records appended from now on are held until VerserEcrituresBlocs.
void TenirEcrituresBlocs();
// Writes the held records to the file; the records appended after it are
// written as they come.
void VerserEcrituresBlocs();

}  // namespace balsorine
