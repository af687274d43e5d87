// The consistency checks. Each writes what it finds to the trace, whatever
// the Trace switch says, and stops the program at the first fault.
//
// VerifierArbre: a transformed client trie is well formed (lists its leaves).
// VerifierDoubles: no two leaves of a transformed client trie name one server.
// VerifierPartition: walks the servers in ascending key order from server 0
//   through the servers' own tries, lists each one, and checks that each
//   range begins where the one before ended. The walk keeps its levels on an
//   explicit stack: a chain of hundreds of servers does not grow the call
//   stack. What it does at a server (the listing, the steps of the walk of
//   its trie) is kept from one walk to the next until the server's record
//   changes.
#pragma once

#include <string>

#include "engine/fichier_texte.h"
#include "engine/types.h"

namespace balsorine {

void VerifierArbre(TArbre T, int N);
void VerifierDoubles(const TArbre& T, int N);
void VerifierPartition(int Serveur, std::string& Max);

// A server as the partition walk lists it (also used by the range query):
//   (empty line)
//   Serveur 3    Nombre de clés : 2
//   Intervalle( 1) : 
//   >m|  ,   <=r|
//   nab  
//   pqr  
//   (empty line)
void EcrireServeurListe(TFichierEcriture& f, int Numero, const TBloc& B);
// The same listing appended to a string, in the file's bytes.
void ListeServeur(std::string& octets, int Numero, const TBloc& B);

}  // namespace balsorine
