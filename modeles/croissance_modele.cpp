// SPDX-License-Identifier: GPL-3.0-or-later
#include "modeles/croissance_modele.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/limites.h"
#include "runs/croissance.h"

namespace balsorine {

void ModeleCroissance::Charger(std::vector<TEtapeCroissance> etapes, const std::vector<std::string>& cles) {
  Vider();
  etapes_ = std::move(etapes);
  nbLignes_ = static_cast<int>(cles.size());
  for (const TEtapeCroissance& e : etapes_)
    if (marques_.empty() || marques_.back() != e.Ligne) marques_.push_back(e.Ligne);
  // The lines sorted by key, then by line: the first of each run of equal
  // keys is where that key is first inserted.
  std::vector<std::pair<std::string_view, int>> ordre;
  ordre.reserve(cles.size());
  for (size_t i = 0; i < cles.size(); ++i) ordre.emplace_back(cles[i], static_cast<int>(i) + 1);
  std::sort(ordre.begin(), ordre.end());
  cles_.reserve(ordre.size());
  premiereLigne_.reserve(ordre.size());
  for (const auto& [cle, ligne] : ordre) {
    if (!cles_.empty() && cles_.back() == cle) continue;
    cles_.emplace_back(cle);
    premiereLigne_.push_back(ligne);
  }
}

void ModeleCroissance::Vider() {
  etapes_.clear();
  marques_.clear();
  cles_.clear();
  premiereLigne_.clear();
  nbLignes_ = 0;
}

int ModeleCroissance::NbServeurs(int ligne) const {
  // Each step makes one server.
  const auto fin = std::upper_bound(etapes_.begin(), etapes_.end(), ligne,
                                    [](int l, const TEtapeCroissance& e) { return l < e.Ligne; });
  return 1 + static_cast<int>(fin - etapes_.begin());
}

double ModeleCroissance::Chargement(int ligne) const {
  return ligne * 100.0 / (CapaciteCase * static_cast<double>(NbServeurs(ligne)));
}

std::vector<SegmentPartition> ModeleCroissance::Segments(int ligne) const {
  const std::vector<TServeurPartition> partition = PartitionALaLigne(etapes_, ligne);
  std::vector<SegmentPartition> segments;
  for (size_t s = 0; s < partition.size(); ++s) {
    const std::vector<TBornes>& intervalles = partition[s].Intervalles;
    for (size_t k = 0; k < intervalles.size(); ++k) {
      SegmentPartition g;
      g.Serveur = static_cast<int>(s);
      g.Intervalle = static_cast<int>(k) + 1;
      g.Inf = intervalles[k].inf;
      g.Sup = intervalles[k].sup;
      // Only the first interval lists keys; the further ones are returned with Cles empty.
      if (k == 0) {
        // Both searches use upper_bound because the interval is open below and closed above: a key
        // equal to Inf is left out, one equal to Sup is kept. The keys not yet inserted at this
        // line are then dropped by their first line.
        const auto debut = std::upper_bound(cles_.begin(), cles_.end(), g.Inf);
        const auto fin = std::upper_bound(debut, cles_.end(), g.Sup);
        for (auto it = debut; it != fin; ++it)
          if (premiereLigne_[static_cast<size_t>(it - cles_.begin())] <= ligne) g.Cles.push_back(*it);
      }
      g.Debut = AbscisseCle(g.Inf);
      g.Fin = AbscisseCle(g.Sup);
      segments.push_back(std::move(g));
    }
  }
  TrierSegments(segments);
  return segments;
}

}  // namespace balsorine
