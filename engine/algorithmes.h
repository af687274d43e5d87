// SPDX-License-Identifier: GPL-3.0-or-later
// The two adjustments of a client's image.
//
// AlgorithmeA copies into the client's trie the server subtrees below the
// first digit C0 of the client leaf's path, then either the part of the
// server's C0 subtree around the client's leaf, or, when the server has no
// C0 subtree, the first server of its next subtree:
//
//   client '|' 0, server trie 'm' 0 '|' 1   ->  client 'm' 0 '|' 1
//
// AlgorithmeB, after an impasse, inserts the path of the found bucket's
// upper bound with a leaf to the found server:
//
//   client 'm' 0 '|' 2, key "n" found in server 1 with sup "r|"
//                                           ->  client 'm' 0 'r' 1 '|' 2
//
// Both add the nodes they copy to NbNoeudsTransferes, write their trace
// lines when Trace is on, and stop the program ("débordement arbre" /
// "Débordement arbre") before a trie would pass 2000 nodes.
#pragma once

#include <string>
#include <string_view>

namespace balsorine {

// Reads the server trie in Etat.Bloc; changes Etat.Clients[Client].
void AlgorithmeA(int Client, int IndD, int IndM, std::string_view CheminSup, bool& Modifie);
void AlgorithmeB(int Client, int Serveur, std::string_view CheminSup, int IndM, std::string_view sup);

// The path AlgorithmeB inserts for the upper bound sup (Cmsup): "|" when
// sup is "|||||||" or "|", otherwise sup without its last character.
std::string CheminBorneHaute(std::string_view sup);

}  // namespace balsorine
