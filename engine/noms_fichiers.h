// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the files the program keeps in its working folder, written
// once: every module that opens one of them, and every message that names
// one, takes its name from here.
#pragma once

namespace balsorine {

inline constexpr const char* NomFichierBlocs = "fichier.pas";      // one record per server
inline constexpr const char* NomDonnees = "d_fdon1.pas";           // the data lines "client blank key"
inline constexpr const char* NomTraceExecution = "d_fres.pas";     // trace of the execution and convergence runs
inline constexpr const char* NomTraceRecherche = "d_frech.pas";    // trace of the search run
inline constexpr const char* NomNotes = "d_notes.pas";             // header and statistics of the last run
inline constexpr const char* NomRequete = "d_freq.pas";            // answer of the last range query
inline constexpr const char* NomRapport = "Cl_serv.pas";          // the clients and servers report
inline constexpr const char* NomResultatTri = "res.pas";           // the sort's merged file, renamed over the data file
inline constexpr const char* PrefixeMonotonie = "Fichier";         // the sort's run files: the prefix and a digit 1..5
inline constexpr const char* NomFichierVerrou = ".balsorine.verrou";  // the lock file of earlier versions

// Every file a run may write in its working folder, the sort's run files
// included, and the name the lock file had.
inline constexpr const char* FichiersDeTravail[] = {
    NomFichierBlocs, NomDonnees, NomTraceExecution, NomTraceRecherche, NomNotes, NomRequete, NomRapport,
    NomResultatTri,  "Fichier1", "Fichier2",        "Fichier3",        "Fichier4", "Fichier5", NomFichierVerrou,
};

}  // namespace balsorine
