// SPDX-License-Identifier: GPL-3.0-or-later
#include "tri/lignes_tri.h"

#include <cstring>

#include "engine/codage.h"
#include "engine/etat.h"
#include "engine/fichier_texte.h"
#include "engine/noms_fichiers.h"
#include "tri/tri.h"

namespace balsorine {

TLignesDeTri LireLignesDeTri() {
  TLignesDeTri lignes;
  TFichierLecture donnees;
  donnees.Ouvrir(CheminDe(NomDonnees));
  // One sort line per data line, a few bytes each. The text is made as
  // long as its room and filled up to plein, so that a line is copied with
  // no check of the string's own; it doubles when a line does not fit, and
  // is cut to plein at the end.
  lignes.octets.resize(size_t{MaxLignesTri} * 10);
  size_t plein = 0;
  lignes.fins.reserve(MaxLignesTri);
  while (!donnees.Fin()) {
    const std::string_view ligne = donnees.LireLigneOctets();
    const size_t n = lignes.fins.size() + 1;
    if (n > MaxLignesTri) {
      throw ErreurTri("Tri impossible : le fichier « " + std::string(NomDonnees) + " » compte plus de " +
                      std::to_string(MaxLignesTri) + " lignes ; le tri en range au plus " +
                      std::to_string(MaxMonotonies) + " monotonies de " + std::to_string(TailleMonotonie) +
                      " lignes.");
    }
    const size_t p = ligne.find(' ');
    if (p == std::string_view::npos) {
      throw ErreurTri("Tri impossible : la ligne " + std::to_string(n) + " du fichier « " + NomDonnees + " » (« " +
                      DepuisCp1252(ligne) + " ») n'a pas de blanc entre le client et la clé.");
    }
    // "client blank key" -> "key blank client", as LigneDeTri does: the
    // same length as the data line.
    if (ligne.size() > lignes.octets.size() - plein) lignes.octets.resize(2 * (plein + ligne.size()));
    char* d = lignes.octets.data() + plein;
    const size_t longueurCle = ligne.size() - p - 1;
    std::memcpy(d, ligne.data() + p + 1, longueurCle);
    d[longueurCle] = ' ';
    std::memcpy(d + longueurCle + 1, ligne.data(), p);
    plein += ligne.size();
    const std::string_view tri(d, ligne.size());
    // The merge finds its heads between "_" and "|": a line outside would
    // never be chosen. The line holds a blank, so it is not empty: it is
    // above "_" when its first byte is above it, or is "_" with more after
    // it, and below "|" when its first byte is. A byte above 0x7F is above
    // "|" as a byte and as the lead of a UTF-8 sequence alike, so the bytes
    // answer as the program's text would.
    const auto premier = static_cast<unsigned char>(tri[0]);
    const bool auDessusDuSouligne = premier > '_' || (premier == '_' && tri.size() > 1);
    if (!(auDessusDuSouligne && premier < '|')) {
      throw ErreurTri("Tri impossible : la ligne " + std::to_string(n) + " du fichier « " + NomDonnees + " » (« " +
                      DepuisCp1252(ligne) + " ») a une clé qui ne se range pas entre « _ » et « | ».");
    }
    lignes.fins.push_back(plein);
  }
  donnees.Fermer();
  lignes.octets.resize(plein);
  lignes.ascii = LongueurAscii(lignes.octets.data(), lignes.octets.size()) == lignes.octets.size();
  return lignes;
}

}  // namespace balsorine
