// SPDX-License-Identifier: GPL-3.0-or-later
// The state of the engine, the runs and the sort: client images, server
// blocks, options, counters and open files. One record, Etat, owned by the
// engine for the whole life of the program; ReinitialiserEtat gives the
// state of a fresh start. Everything of theirs that outlives a call lives
// here, the scratch a module keeps from one call to the next included (the
// block file's buffers, the server walk's views, the partition check's kept
// walk, the doubles check's table, the sort's runs): no module keeps state
// of its own. Each part's type is declared beside the code that uses it
// (engine/fichier_blocs.h, engine/parcours_serveurs.h,
// engine/rejeu_partition.h, engine/etat_tri.h); this record holds them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/etat_tri.h"
#include "engine/evenements.h"
#include "engine/fichier_blocs.h"
#include "engine/fichier_texte.h"
#include "engine/image.h"
#include "engine/parcours_serveurs.h"
#include "engine/rejeu_partition.h"
#include "engine/types.h"

namespace balsorine {

// The order in which the execution run inserts its keys. Etat.Reglages.OrdreInsertion
// is an int: it holds what the front end gives (a radio button's index, a
// console word's index), and the run header names the three values only.
enum TOrdreInsertion : int { InsertionsAleatoires = 0, InsertionsCroissantes = 1, InsertionsDecroissantes = 2 };

// The kind of the last run, read by the report.
enum TTypeExecution : uint8_t { RunExecution = 0, RunRecherche = 1, RunConvergence = 2 };

// One convergence line: the data lines read so far, and the nodes of the
// converging client's image after its transformation.
struct TPointConvergence {
  int Cles = 0;
  int Noeuds = 0;
  bool operator==(const TPointConvergence&) const = default;
};

// Scratch of the doubles check: Vus[a + 1] == Generation when the address a
// was met in the trie being checked. A new generation empties the table
// without clearing it.
struct TTableDoubles {
  std::vector<int> Vus;
  int Generation = 0;
};

// The options of an execution run, as the window's options tab and the
// console's switches give them; copied whole into the state when the run is
// accepted.
struct TReglages {
  int NbClesGenerees = 0;                     // 1..3000 once accepted
  int OrdreInsertion = InsertionsAleatoires;  // a TOrdreInsertion
  bool Trace = false;                         // the optional trace lines
  bool VerifArbres = false;                   // check a client's trie after each transformation
  bool VerifPartition = false;                // walk the partition after each split
  bool VerifDoubles = false;                  // look for duplicate leaves after each transformation
  // The servers held in memory, no block file written: for a run whose
  // files nobody reads (a grid's cell in a temporary folder). The counters
  // are the same either way.
  bool ServeursEnMemoire = false;
  bool operator==(const TReglages&) const = default;
};

// The statistic counters of the runs.
struct TCompteurs {
  int32_t NbLectures = 0;   // blocks read for one key (a multicast counts one)
  int32_t NbEcritures = 0;  // blocks written for one key
  int32_t NbClesExistantes = 0;
  int32_t TotalLectures = 0;  // NbLectures, NbEcritures summed over one client's search
  int32_t TotalEcritures = 0;
  int32_t NbMulticast = 0;
  int32_t NbImpasses = 0;
  int32_t NbNils = 0;
  int32_t NbAlgoA = 0;
  int32_t NbAlgoB = 0;
  int32_t NbTransformations = 0;
  int32_t NbNoeudsTransferes = 0;
  int32_t NbClesListees = 0;   // keys listed by the partition walk
  int32_t NbClesInserees = 0;  // data lines read by the convergence run
  double Chargement = 0.0;     // the servers' load, computed at the end of a run
  bool operator==(const TCompteurs&) const = default;
};

// What the runs call on the front end (runs/services.h); only the runs use it.
class ServicesFenetre;

struct TEtat {
  // 1..4 insert and search, 5 converges; a study holds more (FixerClients).
  Tab1Variable<TImage> Clients{MaxClients};
  int NbClients = 0;
  TBloc Bloc{};   // current server block
  TBloc Bloc2{};  // new server of a split; multicast buffer
  int DernierServeur = 0;
  // The keys of a split, ascending: CapaciteCase + 1 of them.
  Tab1Variable<std::string> CinqCles{CapaciteCase + 1};
  TPile Pile{};                     // stack of the trie walk

  TFichierBlocs FichierBlocs;
  TFichierLecture FichierDonnees;  // "d_fdon1.pas"
  TFichierEcriture FichierTrace;   // "d_fres.pas" or "d_frech.pas"
  TFichierEcriture FichierNotes;   // "d_notes.pas"

  // The limits of the engine (engine/limites.h): the default set unless a
  // study set others (FixerLimites).
  TLimites Limites;
  // The options of the last execution run accepted.
  TReglages Reglages;
  TTypeExecution TypeExecution = RunExecution;
  // Seed of every key generation; none: the clock.
  std::optional<uint32_t> GraineFixee;

  bool RequeteAnnulee = false;
  std::string CleDebut, CleFin;

  // Message hook: one line of text per call, when set.
  std::function<void(const std::string&)> Signaler;
  // Event listener and the context its events are stamped with.
  TContexteEvenements Evenements;

  std::string CleCourante;
  int ClientCourant = 0;

  TCompteurs Compteurs;

  // Figures kept for the batch experiments: each client's average access
  // count in the last search run, and the line number of the data line at
  // which client 5's image was last transformed (0 when it never was).
  Tab1<double, NbClientsExecution> MoyennesAcces{};
  int32_t DerniereLigneConvergence = 0;
  // The convergence lines of the last convergence run, in order, as
  // "d_notes.pas" holds them.
  std::vector<TPointConvergence> PointsConvergence;

  // Versions of the block file's in-memory copies: never given twice while
  // the state lives, so that what a reader derived from a record stays
  // valid while the record's version does.
  uint64_t DerniereVersionBloc = 0;
  // The walk over the servers' tries: its levels and each server's steps.
  TParcoursServeurs ParcoursServeurs;
  TRejeuPartition RejeuPartition;  // the partition check's kept walk
  TTableDoubles Doubles;
  TEtatTri Tri;
  // Installed by the front end before a run; none after a fresh start.
  ServicesFenetre* Services = nullptr;

  // Folder of every file the runs read and write.
  std::filesystem::path Dossier = ".";
};

extern TEtat Etat;

// Closes the open files and gives the state of a fresh start (the working
// folder is kept).
void ReinitialiserEtat();

// Sets the limits of the engine and sizes its blocks, the split's keys and
// the client images to them (the images restart as initial images). The
// block file holds the servers of the default set only: with other limits
// they live in memory (engine/fichier_blocs.h).
void FixerLimites(const TLimites& L);

// Room for client images 1..n (at least MaxClients), each an initial image.
void FixerClients(int n);

// Path of a file of the working folder.
std::filesystem::path CheminDe(const char* nom);

}  // namespace balsorine
