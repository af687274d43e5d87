// SPDX-License-Identifier: GPL-3.0-or-later
// The road of a key as the tests read it: a chart's lanes and steps in one
// line each, shared by the tests of the model and of the window's tab.
#pragma once

#include <string>

#include "modeles/chemin_modele.h"

namespace balsorine::test {

inline const char* Genre(TGenreEtape g) {
  switch (g) {
    case TGenreEtape::Note: return "note";
    case TGenreEtape::Aller: return "aller";
    case TGenreEtape::ReponseA: return "A";
    case TGenreEtape::Diffusion: return "tous";
    case TGenreEtape::Reponse: return "reponse";
    case TGenreEtape::AlgoB: return "B";
  }
  return "?";
}

// "aller 0>1" per step, lane titles joined by " | ".
inline std::string Etapes(const TDiagrammeChemin& d) {
  std::string r;
  for (const TEtapeChemin& e : d.Etapes)
    r += (r.empty() ? "" : ", ") + std::to_string(e.Numero) + " " + Genre(e.Genre) + " " + std::to_string(e.De) +
         ">" + std::to_string(e.Vers);
  return r;
}
inline std::string Couloirs(const TDiagrammeChemin& d) {
  std::string r;
  for (const TCouloir& c : d.Couloirs) r += (r.empty() ? "" : " | ") + c.Titre;
  return r;
}

}  // namespace balsorine::test
