// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/lecture_chemin.h"

#include <algorithm>
#include <memory>
#include <set>
#include <system_error>

#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/fichier_texte.h"
#include "engine/noms_fichiers.h"

namespace balsorine {

// Copies engine data into plain lists that the caller owns. LireServeur reads a block into a
// buffer of its own, and ClesDuFichierDonnees parses the data file again at each call.
TServeurLu LireServeur(int Numero) {
  auto B = std::make_unique<TBloc>();
  LireBloc(Numero, *B);
  TServeurLu s;
  s.Numero = Numero;
  // The stored count is clamped to the array's capacity, so a negative one gives an empty list.
  for (int k = 1; k <= std::clamp<int>(B->NbIntervalles, 0, B->intervalle.Taille()); ++k)
    s.Intervalles.push_back({B->intervalle[k].inf.Chaine(), B->intervalle[k].sup.Chaine()});
  for (int k = 1; k <= std::clamp<int>(B->NbCles, 0, B->Cles.Taille()); ++k) s.Cles.push_back(B->Cles[k].Chaine());
  s.NbNoeuds = B->Arbre.NbNoeuds;
  return s;
}

std::vector<std::string> ClesDuFichierDonnees() {
  std::vector<std::string> cles;
  std::error_code ec;
  const auto chemin = CheminDe(NomDonnees);
  if (!std::filesystem::exists(chemin, ec)) return cles;
  TFichierLecture f;
  f.Ouvrir(chemin);
  std::set<std::string> vues;
  while (!f.Fin()) {
    int client = 0;
    std::string reste;
    // The rest still has one character ahead of the key: " abc" gives "abc".
    if (!DecouperLigneDonnees(f.LireLigne(), client, reste) || reste.size() < 2) continue;
    std::string cle = reste.substr(1);
    // The set detects repeats; the vector keeps the order of first appearance.
    if (vues.insert(cle).second) cles.push_back(std::move(cle));
  }
  f.Fermer();
  return cles;
}

}  // namespace balsorine
