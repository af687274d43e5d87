// SPDX-License-Identifier: GPL-3.0-or-later
// Limits of the simulated distributed file.
//
// The engine reads its limits from one record, TLimites, held whole in the
// state (Etat.Limites). The default set, the constants below, is the
// teaching simulator's: its runs, the block file's 16204-byte records and
// every file they write are made with it. A study sets other limits (a
// larger bucket, tries without a practical bound); its servers then live
// in memory (engine/fichier_blocs.h).
#pragma once

namespace balsorine {

// The default set.
constexpr int CapaciteCase = 4;        // keys in a server's bucket
constexpr int MaxIntervalles = 10;     // intervals a server is responsible for
constexpr int MaxNoeuds = 2000;        // nodes of a trie (client image or server trie)
constexpr int MaxPile = 10;            // elements of the node stack (digits of a path)

// The deepest stack any set may ask for: the walks keep their paths in
// arrays of this size. A path holds at most a split string's characters
// (7, one more for a key cut short) in any set, so the default's 10 is
// already above every path the algorithms make.
constexpr int PlafondPile = 32;

struct TLimites {
  int CapaciteCase = balsorine::CapaciteCase;      // 4..PlafondCapacite
  int MaxNoeuds = balsorine::MaxNoeuds;            // 2..PlafondNoeuds
  int MaxIntervalles = balsorine::MaxIntervalles;  // 1..PlafondIntervalles
  int MaxPile = balsorine::MaxPile;                // 1..PlafondPile
  bool operator==(const TLimites&) const = default;
  // True for the teaching simulator's set: the block file holds the servers.
  bool ParDefaut() const { return *this == TLimites{}; }
};

// The widest sets accepted.
constexpr int PlafondCapacite = 10000;
constexpr int PlafondNoeuds = 1 << 30;
constexpr int PlafondIntervalles = 1 << 20;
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
