// SPDX-License-Identifier: GPL-3.0-or-later
// The growth of the file under a time slider: after an execution run, the
// servers, their ranges and the keys of their buckets after any data line,
// rebuilt from the growth steps that a recorder kept during the run (one
// small record per split or new server) and the keys of the data lines.
//
// No widget: the slider of the "Graphiques" tab shows what this computes.
//
// Invariants: the lines run over 1..NbLignes(); the steps are in the order
// they were recorded, their lines ascending; at line i the bucket of a
// server holds the distinct keys of lines 1..i that its interval 1
// ]inf, sup] covers (bounds and keys ordered as strings, '_' below the
// letters and '|' above), which is where the insertion stores them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/evenements.h"
#include "runs/croissance.h"
#include "runs/partition.h"

namespace balsorine {

class ModeleCroissance {
 public:
  // The steps of the run and the keys of its data lines, in the order they
  // were inserted.
  void Charger(std::vector<TEtapeCroissance> etapes, const std::vector<std::string>& cles);
  void Vider();

  bool Vide() const { return nbLignes_ == 0; }
  int NbLignes() const { return nbLignes_; }
  const std::vector<TEtapeCroissance>& Etapes() const { return etapes_; }
  // The keys of the lines, ascending, each once.
  const std::vector<std::string>& ClesDistinctes() const { return cles_; }

  // The lines where a split or a new server happened, ascending, each once.
  const std::vector<int>& Marques() const { return marques_; }
  // Servers after line i (1 at line 0).
  int NbServeurs(int ligne) const;
  // The load of the execution applied to line i: the i keys read over the
  // room of the servers at that line, in percent (at the last line, the
  // load of the run).
  double Chargement(int ligne) const;
  // The segments of the partition after line i, as the partition picture
  // draws them (ordered by lower bound; the further intervals without keys).
  std::vector<SegmentPartition> Segments(int ligne) const;

 private:
  std::vector<TEtapeCroissance> etapes_;
  std::vector<int> marques_;
  // The distinct keys, ascending, and the first line that inserts each.
  std::vector<std::string> cles_;
  std::vector<int> premiereLigne_;
  int nbLignes_ = 0;
};

}  // namespace balsorine
