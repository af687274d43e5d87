// Fixed limits of the simulated distributed file.
#pragma once

namespace balsorine {

constexpr int CapaciteCase = 4;        // keys in a server's bucket
constexpr int MaxIntervalles = 10;     // intervals a server is responsible for
constexpr int MaxNoeuds = 2000;        // nodes of a trie (client image or server trie)
constexpr int MaxPile = 10;            // elements of the node stack (digits of a path)
constexpr int MaxClients = 5;          // client images; 4 insert, the 5th converges
constexpr int NbClientsExecution = 4;  // clients of an execution run
constexpr int ClientConvergent = 5;    // the client of the convergence run
constexpr int LongueurCle = 7;         // characters kept when a key is stored
constexpr int MinClesGenerees = 1;     // key count accepted by the front ends
constexpr int MaxClesGenerees = 3000;
constexpr int Nil = -1;                // leaf address of an unknown range

// The two marks: '_' sorts below every letter and pads keys, '|' sorts above
// every letter and closes every trie path.
constexpr char Souligne = '_';
constexpr char Barre = '|';
inline constexpr const char* BorneBasse = "_______";  // lowest bound, 7 underscores
inline constexpr const char* BorneHaute = "|||||||";  // highest bound, 7 bars

}  // namespace balsorine
