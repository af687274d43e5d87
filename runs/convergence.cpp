// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/convergence.h"

#include <string>

#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/noms_fichiers.h"
#include "engine/trace.h"
#include "runs/execution.h"
#include "runs/listage.h"
#include "runs/services.h"

namespace balsorine {

// Inserts the keys of the data file through a single client, ClientConvergent, whose image is
// first reset, while the trace and notes are written. The files, counters and points of the run
// are prepared before the loop; the load, the statistics and the client's final tree follow it. An
// exception closes the files and goes on to the caller.
void Convergence() {
  OuvrirSessionBlocs();
  Etat.TypeExecution = RunConvergence;
  DebutRunEvenements(TRun::Convergence);
  ImageInitiale(Etat.Clients[ClientConvergent]);
  try {
    Etat.FichierDonnees.Ouvrir(CheminDe(NomDonnees));
    Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
    Etat.FichierNotes.Creer(CheminDe(NomNotes));
    TFichierEcriture& trace = Etat.FichierTrace;
    EcrireEntete(Etat.FichierNotes);
    Etat.FichierNotes.Ligne("Convergence");
    EcrireEntete(trace);
    trace.Ligne("Convergence");

    RemettreCompteurs();
    Etat.Compteurs.NbClesInserees = 0;
    Etat.DerniereLigneConvergence = 0;
    // Emptied so that the points of an earlier convergence do not mix with those of this run.
    Etat.PointsConvergence.clear();

    std::string message;
    for (;;) {
      // The count moves before the line is read: the addressing writes it in
      // the convergence lines, 1 for the first key.
      if (Etat.FichierDonnees.Fin()) break;
      Etat.Compteurs.NbClesInserees += 1;
      LireLigneDonnees(Etat.ClientCourant, Etat.CleCourante);
      // The line's own client was read into ClientCourant, but the insertion is asked for
      // ClientConvergent.
      InsererLigneCourante(ClientConvergent, message);
    }
    FinLignesEvenements();

    CalculerChargement();
    EcrireStatistiques(false);
    ListerClientsServeurs();

    trace.FinLigne();
    trace.Ecrire("Client ", ClientConvergent);
    const TArbre& image = Etat.Clients[ClientConvergent];
    EcrireArbre(image.Noeuds, image.NbNoeuds);
    trace.FinLigne();
    trace.FinLigne();

    if (Etat.Signaler) Etat.Signaler("Fin avec succès");
    Services().ActiverApresConvergence();

    TerminerFichiersRun();
  } catch (...) {
    FermerFichiersRun();
    throw;
  }
}

}  // namespace balsorine
