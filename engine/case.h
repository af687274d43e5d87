// SPDX-License-Identifier: GPL-3.0-or-later
// The bucket of a server and the split of a full server.
//
// A split of the old server (in Etat.Bloc) on the split string C, derived
// from the five keys, moves the keys above C followed by '|' to a new
// server (in Etat.Bloc2) and inserts C into the old server's trie:
//
//   server 0, trie '|' 0, C "m"       ->  trie 'm' 0 '|' 1
//   ('_______', '|||||||']                 server 0 ('_______', 'm|'],
//                                          server 1 ('m|', '|||||||'], trie '|' 1
//
//   server 8, trie '|' 8, interval ('nmn_|', 'nmnn_|'], C "nmnm"
//                                      ->  'n' 'm' 'n' 'm' 8 'n' 14 Nil Nil Nil '|' Nil
//
// A split string that extends the leaf's path by more than one character
// leaves Nil leaves after the new server's leaf; those below the old
// server's former upper bound stay with the old server as further
// intervals (PartagerIntervalles).
#pragma once

#include <string>
#include <string_view>

#include "engine/types.h"

namespace balsorine {

void RechercherCase(const TBloc& B, std::string_view Cle, bool& Existe, int& Position);
void InsererDansCase(TBloc& B, std::string_view Cle, int Position);
// Fills Etat.CinqCles with the bucket of Etat.Bloc and the new key
// (CapaciteCase + 1 keys: five in the default set), derives Milieu and the
// split string C.
void OrdonnerCinq(std::string_view Cle, std::string& Milieu, std::string& C);
// Shares those keys between Etat.Bloc and Etat.Bloc2.
void RepartirCles(std::string_view C);
std::string MinChaine(std::string_view A, std::string_view B);
// Inserts C into the trie of Etat.Bloc; P := the digits its leaf's path
// shares with C. Fatal stop when the trie would pass 2000 nodes.
void EclaterServeur(std::string_view Cle, std::string_view C, int Nouveau, int& P);
// Sets the intervals of both servers and the trie of the new one. Fatal
// stop when the old server would pass 10 intervals.
void PartagerIntervalles(std::string_view C, int P, int Nouveau);

}  // namespace balsorine
