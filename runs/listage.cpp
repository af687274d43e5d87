// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/listage.h"

#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/trace.h"

namespace balsorine {

// Writes each client's image from memory, then each server's block as read back from the block
// file, and ends with the keys summed over the blocks beside the engine's own counter.
void ListerClientsServeurs() {
  TFichierEcriture& f = Etat.FichierTrace;
  f.Ligne(R"(///////\\\\\\\)");
  f.Ligne("Les clients");
  for (int c = 1; c <= Etat.NbClients; ++c) {
    f.FinLigne();
    f.Ecrire("Client ", c);
    EcrireArbre(Etat.Clients[c].Noeuds, Etat.Clients[c].NbNoeuds);
    f.FinLigne();
    f.FinLigne();
  }
  f.FinLigne();
  f.Ligne("Les serveurs ");
  int total = 0;
  for (int s = 0; s <= Etat.DernierServeur; ++s) {
    // Overwrites the shared Etat.Bloc, which ends up holding the last server.
    LireBloc(s, Etat.Bloc);
    total += Etat.Bloc.NbCles;
    EcrireServeur(s, Etat.Bloc);
  }
  f.Ligne(" Nombre total de clés : ", total);
  f.Ligne(" Nombre de clés existantes : ", Etat.Compteurs.NbClesExistantes);
}

}  // namespace balsorine
