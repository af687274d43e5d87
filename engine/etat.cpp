// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/etat.h"

#include <new>

namespace balsorine {

// Holds the one global state, and resets it or sizes it to a set of limits. FixerLimites stores
// the limits and resizes every client image present; FixerClients sizes the images it adds from
// those stored limits, so the two can be called in either order.
TEtat Etat;

void ReinitialiserEtat() {
  // Copied out first: the destructor below ends the life of Etat.Dossier too.
  std::filesystem::path dossier = Etat.Dossier;
  Etat.FichierTrace.FermerSansErreur();
  Etat.FichierNotes.FermerSansErreur();
  Etat.FichierDonnees.FermerSansErreur();
  Etat.FichierBlocs.Fermer();
  Etat.~TEtat();
  new (&Etat) TEtat();
  Etat.Dossier = dossier;
}

void DimensionnerBloc(TBloc& B, const TLimites& L) {
  B.Cles.Redimensionner(L.CapaciteCase);
  B.intervalle.Redimensionner(L.MaxIntervalles < 64 ? L.MaxIntervalles : 64);
  B.Arbre.Noeuds.Assurer(L.MaxNoeuds < MaxNoeuds ? L.MaxNoeuds : MaxNoeuds);
}

void FixerLimites(const TLimites& L) {
  Etat.Limites = L;
  DimensionnerBloc(Etat.Bloc, L);
  DimensionnerBloc(Etat.Bloc2, L);
  // One place more than a bucket holds: a split sorts a full bucket's keys plus the new one.
  Etat.CinqCles.Redimensionner(L.CapaciteCase + 1);
  for (int c = 1; c <= Etat.Clients.Taille(); ++c) {
    TImage& A = Etat.Clients[c];
    A.Noeuds.Redimensionner(L.MaxNoeuds < MaxNoeuds ? L.MaxNoeuds : MaxNoeuds);
    ImageInitiale(A);
  }
}

void FixerClients(int n) {
  const int avant = Etat.Clients.Taille();
  Etat.Clients.Redimensionner(n > MaxClients ? n : MaxClients);
  const TLimites& L = Etat.Limites;
  // Going from 5 images to 8 sizes numbers 6 to 8; the next loop then restarts all 8, so earlier
  // clients lose what they learned.
  for (int c = avant + 1; c <= Etat.Clients.Taille(); ++c)
    Etat.Clients[c].Noeuds.Redimensionner(L.MaxNoeuds < MaxNoeuds ? L.MaxNoeuds : MaxNoeuds);
  for (int c = 1; c <= Etat.Clients.Taille(); ++c) ImageInitiale(Etat.Clients[c]);
}

std::filesystem::path CheminDe(const char* nom) { return Etat.Dossier / nom; }

void ImageInitiale(TArbre& T, int32_t Serveur) {
  T.Noeuds[1] = NoeudDigit(Barre);
  T.Noeuds[2] = NoeudFeuille(Serveur);
  T.NbNoeuds = 2;
}

}  // namespace balsorine
