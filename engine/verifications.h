// SPDX-License-Identifier: GPL-3.0-or-later
// The consistency checks. Each writes what it finds to the trace, whatever
// the Trace switch says, and stops the program at the first fault.
//
// VerifierArbre: a transformed client trie is well formed (lists its leaves).
// VerifierDoubles: no two leaves of a transformed client trie name one server.
// VerifierPartition: walks the servers in ascending key order from server 0
//   through the servers' own tries (ParcourirServeurs), lists each one, and
//   checks that each range begins where the one before ended. The last
//   complete walk is kept, and the next one replays it: the subtrees in
//   which no record changed are taken whole, the rest walked server by
//   server; wherever the replay cannot go on exactly, the plain walk runs
//   from the start, so the trace holds the same bytes either way
//   (engine/rejeu_partition.h).
#pragma once

#include <string>

#include "engine/types.h"

namespace balsorine {

void VerifierArbre(const TArbre& T, int N);
void VerifierDoubles(const TArbre& T, int N);
// Whether the partition walk may replay the last one (tests compare the
// replay with the plain walk, Interdit).
enum class TRejeu { Permis, Interdit };
void VerifierPartition(int Serveur, std::string& Max, TRejeu rejeu = TRejeu::Permis);

}  // namespace balsorine
