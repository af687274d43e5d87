// The exchange sort of a run's entries, one pass after another (four in
// flight, interleaved), for every kind of entry and every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/etat_tri.h"
#include "engine/types.h"

namespace balsorine {

// a < b, byte by byte, a proper prefix first; written out because most
// sort lines differ in their first bytes.
inline bool Avant(const std::string& a, const std::string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  const char* x = a.data();
  const char* y = b.data();
  for (size_t k = 0; k < n; ++k)
    if (x[k] != y[k]) return static_cast<unsigned char>(x[k]) < static_cast<unsigned char>(y[k]);
  return a.size() < b.size();
}

inline int IndiceDe(uint64_t e) { return static_cast<int>(e & 0xFFFF); }

// Exchange sort of entries 1..n of the run table. Pass i carries the
// smallest (ascending) or largest (descending) of entries i..n down to
// entry i; equal entries are never exchanged. The passes move one number
// per line (the entries above), not the strings; the run table is put in
// order once at the end. Within a pass the entry carried down is the
// smallest (ascending) or largest (descending) met so far: each comparison
// either exchanges it with the entry below or leaves that one to be carried
// on.
//
// With compact entries the index takes part in the comparison: equal lines
// never change their order in an exchange sort, so of two equal lines the
// one above has the smaller index at every step, and giving the indices
// rising (ascending) or falling (descending) with it makes every comparison
// say "no exchange" for equal lines, as the whole lines do. The whole
// number then decides every step, with no branch.
//
// Each step of a pass waits for the comparison of the step before, so the
// passes are run four at a time, each one step behind the one before: at
// entry j, pass i + m reads the entry that pass i + m - 1 has just written
// there. Every entry sees the same comparisons in the same order as with
// the passes one after another, so the result is the same, but the
// comparisons of the passes in flight do not wait for each other.

// One step of a pass at entry j: the entry carried, c, against entry j - 1;
// the one that stays goes to entry j.
// Entries differ in their indices: when the rest differs too (always for
// compact entries), the one carried on is the smaller (ascending) or larger
// (descending) of the two, chosen without a branch, as the outcome of
// comparing lines cannot be guessed.
template <bool Croissant, bool Compactes>
inline void Etape(uint64_t* E, const Tab1<std::string, TailleMonotonie>& t, uint64_t& c, int j) {
  const uint64_t x = E[j - 1];
  if (Compactes || __builtin_expect(((c ^ x) >> 16) != 0, 1)) {
    const uint64_t petit = c < x ? c : x, grand = c < x ? x : c;
    E[j] = Croissant ? grand : petit;
    c = Croissant ? petit : grand;
    return;
  }
  const bool echange = Croissant ? Avant(t[IndiceDe(c)], t[IndiceDe(x)]) : Avant(t[IndiceDe(x)], t[IndiceDe(c)]);
  E[j] = echange ? x : c;
  c = echange ? c : x;
}

// The passes debut .. n - 1 over the entries E[1..n] (all of them from 1;
// the passes before debut have been made).
template <bool Croissant, bool Compactes>
void Passes(uint64_t* E, const Tab1<std::string, TailleMonotonie>& t, int n, int debut = 1) {
  constexpr int Ensemble = 4;
  int i = debut;
  // Passes i .. i + Ensemble - 1, as long as the last of them has a step.
  for (; i + Ensemble <= n; i += Ensemble) {
    uint64_t c[Ensemble];
    // Pass m starts at entry n once pass m - 1 has written it; its steps
    // then run one entry above those of pass m - 1, after them.
#pragma GCC unroll 4
    for (int m = 0; m < Ensemble; ++m) {
      c[m] = E[n];
#pragma GCC unroll 4
      for (int a = 0; a <= m; ++a) Etape<Croissant, Compactes>(E, t, c[a], n - m + a);
    }
    for (int j = n - Ensemble; j >= i + 1; --j) {
#pragma GCC unroll 4
      for (int m = 0; m < Ensemble; ++m) Etape<Croissant, Compactes>(E, t, c[m], j + m);
    }
    // Pass m has made its last step, at entry i + m + 1: what it carries
    // goes to entry i + m.
#pragma GCC unroll 4
    for (int m = 0; m < Ensemble; ++m) E[i + m] = c[m];
  }
  // The last passes, one at a time.
  for (; i <= n - 1; ++i) {
    uint64_t c = E[n];
    for (int j = n; j >= i + 1; --j) Etape<Croissant, Compactes>(E, t, c, j);
    E[i] = c;
  }
}

}  // namespace balsorine
