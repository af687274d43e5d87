#include "runs/croissance.h"

#include <cerrno>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/fichier_texte.h"
#include "engine/limites.h"
#include "engine/noms_fichiers.h"

namespace balsorine {

std::vector<TServeurPartition> PartitionALaLigne(const std::vector<TEtapeCroissance>& etapes, int32_t ligne) {
  std::vector<TServeurPartition> p(1);
  p[0].Intervalles.push_back(TBornes{BorneBasse, BorneHaute});
  for (const TEtapeCroissance& e : etapes) {
    if (e.Ligne > ligne) break;
    if (static_cast<size_t>(e.Nouveau) >= p.size()) p.resize(static_cast<size_t>(e.Nouveau) + 1);
    std::vector<TBornes>& ancien = p[static_cast<size_t>(e.Ancien)].Intervalles;
    if (e.Eclatement) {
      ancien.front() = e.IntervalleAncien;
      ancien.insert(ancien.end(), e.IntervallesPartages.begin(), e.IntervallesPartages.end());
    } else {
      // The kept range leaves the old server, the others keep their order.
      for (auto it = ancien.begin() + 1; it != ancien.end(); ++it)
        if (it->inf == e.IntervalleNouveau.inf && it->sup == e.IntervalleNouveau.sup) {
          ancien.erase(it);
          break;
        }
    }
    p[static_cast<size_t>(e.Nouveau)].Intervalles = {e.IntervalleNouveau};
  }
  return p;
}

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
