// SPDX-License-Identifier: GPL-3.0-or-later
// The execution run: generate the key data file, sort it when asked,
// insert every key through its client into a file that starts with one
// empty server, then write the statistics, the listing of all clients and
// servers, and the partition walk.
//
// Also the pieces that the search and convergence runs share with it: the
// run header, the statistics block, the load of the servers, and the
// reading of a data line.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/fichier_texte.h"
#include "engine/limites.h"

namespace balsorine {

// 32-bit linear congruential generator of the keys:
// seed := seed x 134775813 + 1 (mod 2^32); a draw below n is the high 32
// bits of the 64-bit product of the new seed and n.
struct TGenerateur {
  uint32_t Graine = 0;
  uint32_t Tirer(uint32_t n);
  // One data line, drawn as length (3..7), letters, client (1..4, or
  // 1..nbClients): the key's letters at cle (room for LongueurCle), its
  // length, the client.
  void TirerLigne(int& client, char* cle, int& longueur, int nbClients = NbClientsExecution);
};

// Seed of every later key generation (Etat.GraineFixee): a given value, or
// none for the clock (milliseconds since midnight, UTC). A fresh start of the
// state goes back to the clock.
void FixerGraine(std::optional<uint32_t> graine);
uint32_t GraineHorloge();

// Writes "d_fdon1.pas": NbClesGenerees lines "client blank key", each drawn
// as length, letters, client. Calls DebutProgression, AvancerProgression
// per line and FinProgression (also when it fails).
void GenererDonnees();
// Sorts "d_fdon1.pas" in the order of OrdreInsertion (TrierFichier), with
// DebutTri, AvancerTri per merged line and FinTri.
void TrierDonnees();
void Executer();

// The seven-line run header.
void EcrireEntete(TFichierEcriture& f);
// Chargement := NbClesGenerees x 100 / (4 x (DernierServeur + 1)).
void CalculerChargement();
// The statistics block to FichierNotes. For the search run, line 11 has a
// blank before its colon and two empty lines come before the load line.
void EcrireStatistiques(bool recherche);

// A stop asked from outside the runs, by its signal's number (0: none):
// set by a signal handler, read before each key. InterrompreSiDemande
// throws Interruption when it is set.
extern volatile std::sig_atomic_t SignalArret;
void InterrompreSiDemande();

// Reads the next line of FichierDonnees into the client number and the rest
// of the line (with its leading blank). False at the end of the file. A line
// that does not begin with an integer raises ErreurES. A stop asked
// (SignalArret) raises Interruption before the line is read.
bool LireLigneDonnees(int& client, std::string& reste);

// Closes FichierDonnees, FichierTrace and FichierNotes without reporting an
// error: the clean-up of a run that fails.
void FermerFichiersRun() noexcept;
// The counters back to 0 at the start of every run and of each client's
// search, all but the figures that the window and the report read after
// later runs: the keys last listed (NbClesListees) and inserted by the
// convergence (NbClesInserees), and the load (Chargement).
void RemettreCompteurs();
// The data line just read (client number and the rest of the line, with its
// leading blank, in ClientCourant and CleCourante): reported to the hook,
// its key inserted by Client, and with the trace on the two STAT lines.
void InsererLigneCourante(int Client, std::string& message);
// A key of the data file refused (ErreurCle): the same error again, its
// text after the data file's name and the line's number.
[[noreturn]] void CleRefuseeDansDonnees(const std::exception& e);
// The normal end of a run: closes its three text files, reporting errors.
void TerminerFichiersRun();

}  // namespace balsorine
