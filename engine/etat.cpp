#include "engine/etat.h"

#include <new>

namespace balsorine {

TEtat Etat;

void ReinitialiserEtat() {
  std::filesystem::path dossier = Etat.Dossier;
  Etat.FichierTrace.FermerSansErreur();
  Etat.FichierNotes.FermerSansErreur();
  Etat.FichierDonnees.FermerSansErreur();
  Etat.FichierBlocs.Fermer();
  Etat.~TEtat();
  new (&Etat) TEtat();
  Etat.Dossier = dossier;
}

std::filesystem::path CheminDe(const char* nom) { return Etat.Dossier / nom; }

void ImageInitiale(TArbre& T, int32_t Serveur) {
  T.Noeuds[1] = NoeudDigit(Barre);
  T.Noeuds[2] = NoeudFeuille(Serveur);
  T.NbNoeuds = 2;
  T.Debuts = TDebutsHaut{};
}

}  // namespace balsorine
