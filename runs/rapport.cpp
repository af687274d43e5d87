// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/rapport.h"

#include "engine/etat.h"
#include "engine/fichier_texte.h"
#include "engine/noms_fichiers.h"
#include "runs/execution.h"

namespace balsorine {

void RapportClientsServeurs() {
  // The result file of the last run: the search run writes "d_frech.pas",
  // the execution and convergence runs "d_fres.pas". It is opened first, so
  // that a missing source leaves the former report untouched.
  TFichierLecture source;
  source.Ouvrir(CheminDe(Etat.TypeExecution == RunRecherche ? NomTraceRecherche : NomTraceExecution));
  TFichierEcriture rapport;
  try {
    rapport.Creer(CheminDe(NomRapport));
    EcrireEntete(rapport);
    if (Etat.TypeExecution == RunConvergence) rapport.Ligne("Convergence");

    // The trace before the listing is left out. A source without the line
    // "Les clients" (a run that failed before its listing) is read to its
    // end, and the report then holds the header alone.
    bool trouve = false;
    while (!trouve && !source.Fin()) trouve = source.LireLigne() == "Les clients";
    if (trouve) {
      rapport.Ligne("Les clients");
      while (!source.Fin()) rapport.Ligne(source.LireLigne());
    }
    source.Fermer();
    rapport.Fermer();
  } catch (...) {
    source.FermerSansErreur();
    rapport.FermerSansErreur();
    throw;
  }
}

}  // namespace balsorine
