// SPDX-License-Identifier: GPL-3.0-or-later
// The partition of the key space over the servers: each server's
// intervals ]inf, sup] as segments in key order, placed on an axis of the
// letters, for the pictures that show how the file spreads its keys.
//
// Invariant: the segments of a well-formed file tile the key space; they
// are ordered by lower bound, a server's interval 1 carries its bucket's
// keys, the further intervals carry none.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace balsorine {

// One range ]Inf, Sup] of the key space and the server responsible for it:
// a server's interval 1 (the range of its bucket), or one of its further
// intervals, kept without keys.
struct SegmentPartition {
  int Serveur = 0;
  int Intervalle = 1;             // 1, or 2.. for a range kept without keys
  std::string Inf, Sup;           // the interval's bounds
  std::vector<std::string> Cles;  // the bucket's keys (interval 1)
  double Debut = 0, Fin = 0;      // AbscisseCle of Inf and Sup
  int NbCles() const { return static_cast<int>(Cles.size()); }
};

// A key or a bound read as a fraction in base 28, its characters the digits
// '_' 0, 'a' 1 .. 'z' 26, '|' 27: the order of the keys, in [0, 1).
double PositionCle(std::string_view cle);
// Its place on the axis of the letters: 0 at 'a' and below (the lowest
// bound "_______"), 1 at "|" and above ("|||||||"), the 26 letters between.
double AbscisseCle(std::string_view cle);

// The segments in key order (stable: equal lower bounds keep their order).
void TrierSegments(std::vector<SegmentPartition>& segments);

// The intervals of servers 0..nbServeurs-1 in key order; lire(i, B) fills
// B with server i.
std::vector<SegmentPartition> SegmentsPartition(int nbServeurs, const std::function<void(int, TBloc&)>& lire);

// The segments of the servers of the block file left by the last execution
// run, read without moving any counter and without touching Etat.Bloc or
// Etat.Bloc2.
std::vector<SegmentPartition> LirePartition();

}  // namespace balsorine
