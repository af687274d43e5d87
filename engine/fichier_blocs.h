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
// (engine/limites.h). Under other limits the servers live in memory
// instead, behind the same calls: CreerFichierBlocs writes no file,
// LireBloc and EcrireBloc read and write the servers held, each holding
// what it holds and no more (TServeurMemoire), and the multicast's
// questions (IntervalleEnCopie, ServeurPossible) are answered from them.
//
// LireBloc and EcrireBloc move no counter: the callers count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// A server held in memory, under limits other than the default set's: its
// keys, its intervals and its trie's nodes 1..NbNoeuds.
struct TServeurMemoire {
  std::vector<TCle> cles;
  std::vector<TIntervalle> intervalles;
  std::vector<TNoeud> noeuds;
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
// (in memory, under other limits than the default set), sets Bloc to the
// empty server 0 and writes it as record 0.
void CreerFichierBlocs();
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
