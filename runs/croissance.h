// SPDX-License-Identifier: GPL-3.0-or-later
// The growth of the file replayed from its steps (the splits and the new
// servers for kept ranges that a recorder keeps during an execution): the
// servers and their intervals after any data line, without running again.
//
//   start: server 0 ('_______', '|||||||']
//   split of 0 on "m" at line 5: 0 ('_______', 'm|'], 1 ('m|', '|||||||']
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/evenements.h"

namespace balsorine {

struct TServeurPartition {
  std::vector<TBornes> Intervalles;  // as the server keeps them: interval 1 first
};

// Indexed by server number: the servers after the steps of lines 1..ligne
// (ligne 0: server 0 alone). The steps are in the order they were recorded.
std::vector<TServeurPartition> PartitionALaLigne(const std::vector<TEtapeCroissance>& etapes, int32_t ligne);

// The keys of the data file "d_fdon1.pas" of the working folder, line by
// line, as an execution run inserts them (a key read twice is there twice).
// A line that is not "client blank key" raises ErreurES.
std::vector<std::string> ClesDuFichierDeDonnees();

}  // namespace balsorine
