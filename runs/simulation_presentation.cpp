// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/simulation_presentation.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/limites.h"
#include "runs/execution.h"

namespace balsorine {

namespace {

// A folder of its own under the temporary folder, removed with all it holds
// when the simulation ends.
class DossierSimulation {
 public:
  DossierSimulation() {
    std::error_code ec;
    std::string modele = (std::filesystem::temp_directory_path(ec) / "balsorine-presentation-XXXXXX").string();
    // mkdtemp writes the final name over the X's inside modele; when it fails, chemin_ stays
    // empty, which Valide reports.
    if (!ec && ::mkdtemp(modele.data())) chemin_ = modele;
  }
  ~DossierSimulation() {
    // Errors go to ec, because an exception leaving a destructor would end the program.
    std::error_code ec;
    if (!chemin_.empty()) std::filesystem::remove_all(chemin_, ec);
  }
  DossierSimulation(const DossierSimulation&) = delete;
  DossierSimulation& operator=(const DossierSimulation&) = delete;

  bool Valide() const { return !chemin_.empty(); }
  const std::filesystem::path& Chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

}  // namespace

std::optional<EtatPresente> SimulerPresentation(uint32_t graine, int nbServeurs) {
  const std::filesystem::path dossierAvant = Etat.Dossier;
  DossierSimulation dossier;
  // Etat has not been touched yet, so there is nothing to restore.
  if (!dossier.Valide()) return std::nullopt;

  std::optional<EtatPresente> resultat;
  ReinitialiserEtat();
  Etat.Dossier = dossier.Chemin();
  try {
    Etat.NbClients = NbClientsExecution;
    for (int c = 1; c <= NbClientsExecution; ++c) ImageInitiale(Etat.Clients[c]);
    CreerFichierBlocs();
    TGenerateur g{graine};
    EtatPresente e;
    // The key generator of the execution run, one data line at a time.
    while (Etat.DernierServeur + 1 < nbServeurs && e.NbClesInserees < MaxClesGenerees) {
      int client = 0, longueur = 0;
      char cle[LongueurCle];
      g.TirerLigne(client, cle, longueur);
      Etat.Compteurs.NbLectures = 0;
      Etat.Compteurs.NbEcritures = 0;
      InsererCle(client, std::string_view(cle, static_cast<size_t>(longueur)));
      ++e.NbClesInserees;
    }
    // DernierServeur is the index of the last server, so 9 servers means 8. The loop may also end
    // at MaxClesGenerees; without the exact count resultat stays empty.
    if (Etat.DernierServeur + 1 == nbServeurs) {
      // Etat.Clients is read from index 1 and e.Clients filled from 0: client 4 goes to index 3.
      for (int c = 1; c <= NbClientsExecution; ++c) e.Clients[c - 1] = Etat.Clients[c];
      e.Serveurs.resize(nbServeurs);
      // The blocks are copied while the block file is still open; the reset below closes it.
      for (int s = 0; s < nbServeurs; ++s) LireBloc(s, e.Serveurs[s]);
      resultat = std::move(e);
    }
  } catch (const std::exception&) {
    resultat.reset();
  }
  // The block file is closed before its folder goes.
  ReinitialiserEtat();
  // Put back after the reset, so the reset cannot undo it.
  Etat.Dossier = dossierAvant;
  return resultat;
}

}  // namespace balsorine
