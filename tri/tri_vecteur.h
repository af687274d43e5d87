// The exchange sort's passes, twenty-four at a time in vector registers, on
// machines with AVX2.
//
// The entries are compared as unsigned 64-bit numbers, which is how the
// passes treat the entries of compact lines (tri/passes.h): the result is
// exactly that of the passes one after another.
#pragma once

#include <cstdint>

namespace balsorine {

// Passes run together by PassesVectorielles.
constexpr int PassesParGroupe = 24;

// True when this machine runs the vector passes.
bool PassesVectoriellesPossibles();

// Runs passes 1, 2, ... of the exchange sort of E[1..n] (pass i carries the
// smallest of E[i..n] down to E[i] when croissant, the largest otherwise;
// equal entries are never exchanged) by groups of PassesParGroupe as long as
// that many passes remain. Returns the first pass left to run: the array is
// as passes 1 .. that pass - 1 leave it. Returns 1 (and runs nothing) on a
// machine without AVX2.
int PassesVectorielles(uint64_t* E, int n, bool croissant);

}  // namespace balsorine
