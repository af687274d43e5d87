// The consistency checks. Each writes what it finds to the trace, whatever
// the Trace switch says, and stops the program at the first fault.
//
// VerifierArbre: a transformed client trie is well formed (lists its leaves).
// VerifierDoubles: no two leaves of a transformed client trie name one server.
// VerifierPartition: walks the servers in ascending key order from server 0
//   through the servers' own tries (ParcourirServeurs), lists each one, and
//   checks that each range begins where the one before ended.
#pragma once

#include <string>

#include "engine/types.h"

namespace balsorine {

void VerifierArbre(const TArbre& T, int N);
void VerifierDoubles(const TArbre& T, int N);
void VerifierPartition(int Serveur, std::string& Max);

}  // namespace balsorine
