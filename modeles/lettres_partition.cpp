// SPDX-License-Identifier: GPL-3.0-or-later
#include "modeles/lettres_partition.h"

#include <string_view>

#include "engine/limites.h"
#include "runs/partition.h"

namespace balsorine {

std::vector<PlageLettre> PlagesLettres() {
  std::vector<PlageLettre> plages;
  for (char c = 'a'; c <= 'z'; ++c) {
    // The end of a letter is the start of the next, so the ranges touch: a ends where b begins.
    // After z comes Barre, not the next character code.
    const char suite = c == 'z' ? Barre : static_cast<char>(c + 1);
    plages.push_back({c, AbscisseCle(std::string_view(&c, 1)), AbscisseCle(std::string_view(&suite, 1))});
  }
  return plages;
}

}  // namespace balsorine
