// The module-level state of the engine: client images, block buffers,
// switches, counters and open files. One record, Etat, owned by the engine
// for the whole life of the program; ReinitialiserEtat gives a test the
// state of a fresh start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/evenements.h"
#include "engine/fichier_blocs.h"
#include "engine/fichier_texte.h"
#include "engine/types.h"

namespace balsorine {

struct TEtat {
  Tab1<TArbre, MaxClients> Clients{};  // 1..4 insert and search, 5 converges
  int NbClients = 0;
  TBloc Bloc{};   // current server block
  TBloc Bloc2{};  // new server of a split; multicast buffer
  int DernierServeur = 0;
  Tab1<std::string, 5> CinqCles{};  // the five keys of a split, ascending
  TPile Pile{};                     // stack of the trie walk

  TFichierBlocs FichierBlocs;
  TFichierLecture FichierDonnees;  // "d_fdon1.pas"
  TFichierEcriture FichierTrace;   // "d_fres.pas" or "d_frech.pas"
  TFichierEcriture FichierNotes;   // "d_notes.pas"

  // Switches, copied from the options when an execution run is accepted.
  bool Trace = false;
  bool VerifArbres = false;
  bool VerifPartition = false;
  bool VerifDoubles = false;
  int NbClesGenerees = 0;
  int OrdreInsertion = 0;     // 0 random, 1 ascending, 2 descending
  uint8_t TypeExecution = 0;  // last run: 0 execution, 1 search, 2 convergence

  bool RequeteAnnulee = false;
  std::string CleDebut, CleFin;

  // Message hook: one line of text per call, when set.
  std::function<void(const std::string&)> Signaler;
  // Event listener and the context its events are stamped with.
  TContexteEvenements Evenements;

  std::string CleCourante;
  int ClientCourant = 0;

  // Counters.
  int32_t NbLectures = 0;
  int32_t NbEcritures = 0;
  int32_t NbClesExistantes = 0;
  int32_t TotalLectures = 0;
  int32_t TotalEcritures = 0;
  int32_t NbMulticast = 0;
  int32_t NbImpasses = 0;
  int32_t NbNils = 0;
  int32_t NbAlgoA = 0;
  int32_t NbAlgoB = 0;
  int32_t NbTransformations = 0;
  int32_t NbNoeudsTransferes = 0;
  int32_t NbClesListees = 0;
  int32_t NbClesInserees = 0;
  double Chargement = 0.0;

  // Figures kept for the batch experiments: each client's average access
  // count in the last search run, and the line number of the data line at
  // which client 5's image was last transformed (0 when it never was).
  Tab1<double, NbClientsExecution> MoyennesAcces{};
  int32_t DerniereLigneConvergence = 0;

  // Folder of every file the runs read and write.
  std::filesystem::path Dossier = ".";
};

extern TEtat Etat;

// Closes the open files and gives the state of a fresh start (the working
// folder is kept).
void ReinitialiserEtat();

// Path of a file of the working folder.
std::filesystem::path CheminDe(const char* nom);

}  // namespace balsorine
