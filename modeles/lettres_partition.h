// SPDX-License-Identifier: GPL-3.0-or-later
// The letters under the partition's axis: each letter a..z spans the keys
// that begin with it, from the abscissa of the letter to that of the next
// one ("|" after "z"), on the axis of AbscisseCle (runs/partition.h).
#pragma once

#include <vector>

namespace balsorine {

struct PlageLettre {
  char Lettre = 'a';
  double Debut = 0, Fin = 0;
};

// The 26 letters in order.
std::vector<PlageLettre> PlagesLettres();

}  // namespace balsorine
