// SPDX-License-Identifier: GPL-3.0-or-later
// Events in one short line each, for tables of expected sequences:
//   "image 1 ||"            kind, server named (-1 Nil), leaf bound
//   "aller 0 non (_______,m|]"   server, covers the key, its interval 1
//   "algo_a 0 oui 4 2>4"    server, image changed, nodes moved, image size
//   "impasse 2", "nil 2"    the server / the Nil leaf
//   "multicast impasse 1 #1 (m|,r|] f0"   cause, server, interval, leaf
//   "algo_b 1 r 2 4>6"      server, path, nodes moved, image size
//   "insertion 3 non", "recherche 1 oui"
//   "eclatement 0>1 g (_______,g|] (g|,|||||||] pqr,xy +"   and the kept intervals
//   "nouveau_serveur 1>3 (n|,|]", "arret Débordement arbre"
#pragma once

#include <string>
#include <vector>

#include "engine/evenements.h"

namespace balsorine::test {

inline std::string Bornes(const TBornes& b) { return "(" + b.inf + "," + b.sup + "]"; }
inline std::string Bornes(const TIntervalle& I) { return Bornes(BornesTexte(I)); }

inline std::string Resume(const TEvenement& e) {
  const std::string s = std::to_string(e.Serveur);
  const char* oui = e.Oui ? "oui" : "non";
  switch (e.Type) {
    case TTypeEvenement::Image: return "image " + s + " " + e.Chemin;
    case TTypeEvenement::Aller: return "aller " + s + " " + oui + " " + Bornes(e.Intervalle);
    case TTypeEvenement::AlgoA:
      return "algo_a " + s + " " + oui + " " + std::to_string(e.Noeuds) + " " + std::to_string(e.NoeudsAvant) + ">" +
             std::to_string(e.NoeudsApres);
    case TTypeEvenement::Impasse: return "impasse " + s;
    case TTypeEvenement::Nil: return "nil " + std::to_string(e.Feuille);
    case TTypeEvenement::Multicast:
      return std::string("multicast ") + e.Cause + " " + s + " #" + std::to_string(e.NumIntervalle) + " " +
             Bornes(e.Intervalle) + " f" + std::to_string(e.Feuille);
    case TTypeEvenement::AlgoB:
      return "algo_b " + s + " " + e.Chemin + " " + std::to_string(e.Noeuds) + " " + std::to_string(e.NoeudsAvant) +
             ">" + std::to_string(e.NoeudsApres);
    case TTypeEvenement::Insertion: return "insertion " + s + " " + oui;
    case TTypeEvenement::Recherche: return "recherche " + s + " " + oui;
    case TTypeEvenement::Eclatement: {
      std::string r = "eclatement " + s + ">" + std::to_string(e.Nouveau) + " " + e.Chemin + " " +
                      Bornes(e.Intervalle) + " " + Bornes(e.IntervalleNouveau) + " ";
      for (size_t i = 0; i < e.ClesDeplacees.size(); ++i) r += (i ? "," : "") + e.ClesDeplacees[i];
      r += " +";
      for (const TBornes& b : e.IntervallesPartages) r += Bornes(b);
      return r;
    }
    case TTypeEvenement::NouveauServeur:
      return "nouveau_serveur " + s + ">" + std::to_string(e.Nouveau) + " " + Bornes(e.Intervalle);
    case TTypeEvenement::Arret: return "arret " + e.Texte;
  }
  return "";
}

inline std::vector<std::string> Resumes(const std::vector<TEvenement>& v) {
  std::vector<std::string> r;
  for (const TEvenement& e : v) r.push_back(Resume(e));
  return r;
}

}  // namespace balsorine::test
