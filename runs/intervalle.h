// SPDX-License-Identifier: GPL-3.0-or-later
// The range query: all keys between two keys, listed through the servers in
// key order, into "d_freq.pas".
//
// The client addresses the lower key; from the server it reaches, the query
// lists the keys of that server and of the servers that follow in key
// order, found through the servers' own tries (ParcourirServeurs) or, where
// that chain ends, by a scan of all servers for the one whose range begins
// where the last range ended. It stops at a key at or above the upper key,
// or at the top of the key space.
//
// Keys are compared as typed, neither padded nor cut. A lower key above
// every key a bucket can hold ("zzzzzzz") gives an empty answer; one below
// the key space lists from the first range. The addressing's
// trace lines go nowhere (no trace file is open during a query).
#pragma once

#include <string>

#include "runs/options.h"  // DecouperRequete, the text of the query's field

namespace balsorine {

// On a broken partition: its lines in "d_freq.pas", the file closed, then
// the fatal stop "ERREUR sur partition !!!" (PartitionRompue).
void RequeteIntervalle(int Client, const std::string& CleBasse, const std::string& CleHaute);

}  // namespace balsorine
