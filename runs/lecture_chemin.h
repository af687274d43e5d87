// SPDX-License-Identifier: GPL-3.0-or-later
// What the view of the road of one key reads besides the events: the
// servers it visits (their intervals and bucket, read from the block file
// without moving any counter and without touching Etat.Bloc or Etat.Bloc2),
// and the keys of the data file to pick from.
#pragma once

#include <string>
#include <vector>

#include "engine/evenements.h"

namespace balsorine {

struct TServeurLu {
  int Numero = 0;
  std::vector<TBornes> Intervalles;  // interval 1 (the bucket's range) first
  std::vector<std::string> Cles;     // the bucket, ascending
  int NbNoeuds = 0;                  // of the server's trie
};

// Server Numero (0..DernierServeur) as the block file holds it.
TServeurLu LireServeur(int Numero);

// The keys of "d_fdon1.pas", in the file's order, each once. A missing
// file gives none; a line that is not "client blank key" is passed over.
std::vector<std::string> ClesDuFichierDonnees();

}  // namespace balsorine
