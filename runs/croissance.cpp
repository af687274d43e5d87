// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/croissance.h"

#include <cerrno>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_texte.h"
#include "engine/limites.h"
#include "engine/noms_fichiers.h"

namespace balsorine {

// Rebuilds which server holds which intervals from recorded steps, and separately reads the data
// file back as a list of keys. The replay starts from server 0 with the whole range and applies
// each step up to the asked line to an old and a new server. Within a server, index 0 is its first
// interval and the ranges it keeps for others follow.
std::vector<TServeurPartition> PartitionALaLigne(const std::vector<TEtapeCroissance>& etapes, int32_t ligne) {
  // Replayed on the blocks' own bounds; the text is made once, at the end.
  std::vector<TIntervallesServeur> serveurs(1);
  serveurs[0].push_back(IntervalleDeBornes(BorneBasse, BorneHaute));
  for (const TEtapeCroissance& e : etapes) {
    if (e.Ligne > ligne) break;
    // Grown before the references below are taken, since a resize would leave them dangling.
    if (static_cast<size_t>(e.Nouveau) >= serveurs.size()) serveurs.resize(static_cast<size_t>(e.Nouveau) + 1);
    TIntervallesServeur& ancien = serveurs[static_cast<size_t>(e.Ancien)];
    if (e.Eclatement) {
      if (ancien.empty())
        ancien.push_back(e.IntervalleAncien);
      else
        ancien[0] = e.IntervalleAncien;
      for (const TIntervalle& I : e.IntervallesPartages) ancien.push_back(I);
    } else {
      // The kept range leaves the old server, the others keep their order.
      const TIntervalle& garde = e.IntervalleNouveau;
      // Starts at 1: this kind of step never takes away the server's own first interval.
      for (int32_t k = 1; k < ancien.Nombre; ++k)
        if (ancien[k].inf.Texte() == garde.inf.Texte() && ancien[k].sup.Texte() == garde.sup.Texte()) {
          for (int32_t j = k + 1; j < ancien.Nombre; ++j) ancien[j - 1] = ancien[j];
          ancien.Nombre -= 1;
          break;
        }
    }
    TIntervallesServeur& neuf = serveurs[static_cast<size_t>(e.Nouveau)];
    neuf.Nombre = 0;
    neuf.push_back(e.IntervalleNouveau);
  }
  std::vector<TServeurPartition> p(serveurs.size());
  for (size_t s = 0; s < serveurs.size(); ++s) {
    p[s].Intervalles.reserve(serveurs[s].size());
    for (const TIntervalle& I : serveurs[s]) p[s].Intervalles.push_back(BornesTexte(I));
  }
  return p;
}

// A bad line throws, so no partial list comes back. For "3 abc", reste is " abc" and the key
// "abc".
std::vector<std::string> ClesDuFichierDeDonnees() {
  std::vector<std::string> cles;
  TFichierLecture f;
  try {
    f.Ouvrir(CheminDe(NomDonnees));
    int client = 0;
    std::string reste;
    while (!f.Fin()) {
      if (!DecouperLigneDonnees(f.LireLigne(), client, reste)) throw ErreurES("lecture", NomDonnees, EINVAL);
      // The key follows the blank after the client's number.
      reste.erase(0, 1);
      cles.push_back(reste);
    }
    f.Fermer();
  } catch (...) {
    f.FermerSansErreur();
    throw;
  }
  return cles;
}

}  // namespace balsorine
