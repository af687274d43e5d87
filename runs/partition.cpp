// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/partition.h"

#include <algorithm>
#include <memory>

#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/limites.h"

namespace balsorine {

namespace {

// The digit of a character in base 28.
int ChiffreCle(char c) { return c <= Souligne ? 0 : c >= Barre ? 27 : c < 'a' ? 0 : c > 'z' ? 27 : c - 'a' + 1; }

}  // namespace

// Each digit weighs 28 times less than the one before: "ab" gives 1/28 + 2/784 = 30/784.
double PositionCle(std::string_view cle) {
  double x = 0, poids = 1.0 / 28;
  for (const char c : cle) {
    x += ChiffreCle(c) * poids;
    poids /= 28;
  }
  return x;
}

double AbscisseCle(std::string_view cle) {
  // (28 x PositionCle - 1) / 26, computed so that "n" gives 1/2 and "|"
  // gives 1 exactly.
  if (cle.empty()) return 0;
  const double reste = PositionCle(cle.substr(1));
  // The first letter picks one of 26 cells, the rest a place inside it: "n" is digit 14, so 13/26
  // = 1/2. The clamp lifts a leading '_' to 0 and holds "||" at 1.
  return std::clamp((ChiffreCle(cle[0]) - 1 + reste) / 26, 0.0, 1.0);
}

void TrierSegments(std::vector<SegmentPartition>& segments) {
  // Compares the bounds as text, since different ones can share a Debut: "_" and "a" both sit at
  // 0.
  std::stable_sort(segments.begin(), segments.end(),
                   [](const SegmentPartition& a, const SegmentPartition& b) { return a.Inf < b.Inf; });
}

std::vector<SegmentPartition> SegmentsPartition(int nbServeurs, const std::function<void(int, TBloc&)>& lire) {
  std::vector<SegmentPartition> segments;
  // One buffer serves all servers; each segment copies its strings out before the next read.
  auto bloc = std::make_unique<TBloc>();
  for (int s = 0; s < nbServeurs; ++s) {
    lire(s, *bloc);
    // Interval 1 is read even when the count is 0, so each server gives at least one segment.
    const int n = std::clamp<int>(bloc->NbIntervalles, 1, bloc->intervalle.Taille());
    for (int k = 1; k <= n; ++k) {
      SegmentPartition g;
      g.Serveur = s;
      g.Intervalle = k;
      g.Inf = bloc->intervalle[k].inf.Chaine();
      g.Sup = bloc->intervalle[k].sup.Chaine();
      if (k == 1)
        for (int c = 1; c <= std::clamp<int>(bloc->NbCles, 0, bloc->Cles.Taille()); ++c) g.Cles.push_back(bloc->Cles[c].Chaine());
      g.Debut = AbscisseCle(g.Inf);
      g.Fin = AbscisseCle(g.Sup);
      segments.push_back(std::move(g));
    }
  }
  TrierSegments(segments);
  return segments;
}

std::vector<SegmentPartition> LirePartition() {
  // Servers are numbered from 0, hence the + 1.
  return SegmentsPartition(Etat.DernierServeur + 1, [](int numero, TBloc& bloc) { LireBloc(numero, bloc); });
}

}  // namespace balsorine
