// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/recherche.h"

#include <string>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/noms_fichiers.h"
#include "runs/execution.h"
#include "runs/listage.h"

namespace balsorine {

// Searches the whole data file once per client and records what each pass costs in reads and
// writes. Verifier opens the session and the output files, then calls Rechercher for clients
// 1..NbClients; each pass sends its keys through InsererCle and leaves its totals in
// Etat.Compteurs, from which Verifier takes the average before starting the next pass.
void Rechercher(int Client) {
  TFichierEcriture& trace = Etat.FichierTrace;
  trace.FinLigne();
  trace.Ligne("Recherche par le client ", Client);
  const std::string numero = std::to_string(Client);
  if (Etat.Signaler) Etat.Signaler("Recherche par le client " + numero);

  Etat.FichierDonnees.Ouvrir(CheminDe(NomDonnees));
  DebutRunEvenements(TRun::Recherche);
  RemettreCompteurs();

  TFichierEcriture& notes = Etat.FichierNotes;
  notes.FinLigne();
  notes.Ligne(">>> Statistiques client ", Client);

  // Every line is searched by this client, whatever client the line names.
  int clientLigne = 0;
  std::string reste;
  std::string message;
  while (LireLigneDonnees(clientLigne, reste)) {
    // The first character of reste is the separator and is dropped, so " abc" gives "abc"; an
    // empty reste keeps position 0, since substr(1) would throw out_of_range.
    const std::string_view cle = std::string_view(reste).substr(reste.empty() ? 0 : 1);
    Etat.Compteurs.NbLectures = 0;
    Etat.Compteurs.NbEcritures = 0;
    if (Etat.Signaler) {
      message.assign(numero);
      message.append("  ");
      message.append(cle);
      Etat.Signaler(message);
    }
    try {
      InsererCle(Client, cle);
    } catch (const ErreurCle& e) {
      CleRefuseeDansDonnees(e);
    }
    Etat.Compteurs.TotalLectures += Etat.Compteurs.NbLectures;
    Etat.Compteurs.TotalEcritures += Etat.Compteurs.NbEcritures;
  }
  FinLignesEvenements();

  CalculerChargement();
  EcrireStatistiques(true);
}

void Verifier() {
  OuvrirSessionBlocs();
  Etat.TypeExecution = RunRecherche;
  try {
    // Opened before the two Creer calls, so a failure here leaves the former trace and notes as
    // they were.
    Etat.FichierDonnees.Ouvrir(CheminDe(NomDonnees));
    Etat.FichierTrace.Creer(CheminDe(NomTraceRecherche));
    Etat.FichierNotes.Creer(CheminDe(NomNotes));
    for (int c = 1; c <= Etat.NbClients; ++c) {
      Rechercher(c);
      // The divisor is the key count setting: 450 reads and 150 writes for 300 keys give 2.0.
      const double moyenne = static_cast<double>(Etat.Compteurs.TotalLectures + Etat.Compteurs.TotalEcritures) /
                             Etat.Reglages.NbClesGenerees;
      Etat.MoyennesAcces[c] = moyenne;
      Etat.FichierTrace.Ligne("Nombre de moyen d'accès : ", Reel(moyenne, 5));
      Etat.FichierTrace.Ligne("Nombre de clés existantes :", Etat.Compteurs.NbClesExistantes);
    }
    ListerClientsServeurs();
    TerminerFichiersRun();
  } catch (...) {
    FermerFichiersRun();
    throw;
  }
}

}  // namespace balsorine
