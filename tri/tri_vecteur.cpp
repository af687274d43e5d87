#include "tri/tri_vecteur.h"

#include <immintrin.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace balsorine {

namespace {

// The passes as a wavefront.
//
// A pass (ascending) carries an entry c down the array: at entry j it meets
// x = E[j - 1], leaves the larger of the two at E[j] and carries the
// smaller on. Pass m + 1 must meet at each entry what pass m has left
// there. Here the PassesParGroupe passes of a group run together, one
// vector lane each, pass m two entries above pass m - 1: at the step where
// pass 0 is at entry J, pass m is at entry J + 2m, and what it meets,
// E[J + 2m - 1], is what pass m - 1 left there at the step before.
//
//   entry:     J-1  J   J+1  J+2  J+3  J+4  J+5 ...  J+45 J+46
//   pass 0      x   c
//   pass 1              x    c
//   pass 2                        x    c
//     ...
//   pass 23                                           x    c
//
// (x: the entry met, read from memory by pass 0, handed over by the pass
// below otherwise; c: where the pass stands and leaves the larger.) At the
// next step every pass is one entry lower, and pass m + 1 meets at J + 2m
// what pass m has just left there. So the passes of a step do not depend on
// each other: what a pass leaves goes straight into the next pass's input,
// in registers, and only the last pass's goes to memory, to be met by the
// next group's pass 0. Each entry sees the same comparisons, in the same
// order, as with the passes one after another.
//
// The passes sit across six vectors of four lanes: pass m is lane m / 6 of
// vector m % 6,
//
//   vector 0: passes 0  6 12 18      vector 3: passes 3  9 15 21
//   vector 1: passes 1  7 13 19      vector 4: passes 4 10 16 22
//   vector 2: passes 2  8 14 20      vector 5: passes 5 11 17 23
//
// so the input of vectors 1 .. 5 is what vectors 0 .. 4 left at the step
// before, lane for lane, and only vector 0 takes a shuffle: what vector 5
// left, one lane up, with the entry read from memory entering lane 0. The
// six vectors of a step are independent chains, and only one link in six
// waits for a shuffle. (Four vectors leave the unit waiting on those
// chains; six keep it busy, and eight run no faster.)

// No first or last steps apart: the passes are extended both ways. Every
// pass starts above entry n carrying the largest value, and what it meets
// there is the largest value too (the registers start with it, as what the
// passes below left; pass 0 is the first to reach entry n + 1): there it
// takes E[n] as a plain pass does. What the last pass leaves above entry n
// is that value again and is never read. Below entry 1 stand copies of the
// smallest value, and the group runs until its last pass has left entry i,
// the group's first pass. After pass p has carried its entry down to p,
// every entry below p is at most that one (the passes before have put the
// smallest ones there, in order), so the steps a pass makes below its end
// leave every entry as it is; the sentinels are never exchanged either. The
// array ends exactly as the plain passes leave it.
//
// Entries are compared as unsigned numbers: with the top bit flipped the
// signed comparison of the vector unit gives the same order. The
// descending passes are the ascending ones on the entries' bitwise
// complements, which reverses the order and so gives the same decisions.

constexpr int VoiesParVecteur = 4;
constexpr int Vecteurs = PassesParGroupe / VoiesParVecteur;
static_assert(Vecteurs * VoiesParVecteur == PassesParGroupe, "a group fills whole vectors");
// The last pass of a group stands this many entries above pass 0.
constexpr int Etendue = 2 * (PassesParGroupe - 1);
// Entries kept below entry 1 (the sentinels) and above entry n (written
// only).
constexpr int Marge = 2 * PassesParGroupe;
// Pass 0 reads down to Etendue + 1 entries below the group's first pass, the
// last pass writes up to Etendue + 1 entries above entry n.
static_assert(Marge >= Etendue + 1, "room for the extended passes");

constexpr int64_t Plus = std::numeric_limits<int64_t>::max();
constexpr int64_t Moins = std::numeric_limits<int64_t>::min();

// a one lane up, with lane 3 of b entering lane 0: [b3, a0, a1, a2]. For
// vector 0's input, a is what the last vector left at the step before and
// b the entry read from memory, in every lane.
__attribute__((target("avx2"))) inline __m256i UneVoieEnHaut(__m256i a, __m256i b) {
  const __m256i milieu = _mm256_permute2x128_si256(a, b, 0x03);  // [b2, b3, a0, a1]
  return _mm256_alignr_epi8(a, milieu, 8);
}

// The last vector stored whole with its lane 3 at entry j: lanes 0 .. 2
// land on entries j - 3 .. j - 1, which lane 3 writes again at the next
// three steps, before anything reads them. One store instead of taking a
// lane out.
__attribute__((target("avx2"))) inline void RangerDerniereVoie(int64_t* P, int j, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(P + j - (VoiesParVecteur - 1)), v);
}

// One step of four passes: each lane carries the smaller of what it carries
// and what it meets, and leaves the larger; no branch. The blends choose by
// each 64-bit lane's top bit, which is the comparison's whole mask (the
// byte blend costs one more instruction per vector and step, as compiled).
__attribute__((target("avx2"))) inline void Etape4(__m256i& porte, __m256i& laisse, __m256i x) {
  const __m256i echange = _mm256_cmpgt_epi64(porte, x);
  const __m256d a = _mm256_castsi256_pd(porte), b = _mm256_castsi256_pd(x), m = _mm256_castsi256_pd(echange);
  laisse = _mm256_castpd_si256(_mm256_blendv_pd(b, a, m));
  porte = _mm256_castpd_si256(_mm256_blendv_pd(a, b, m));
}

// Passes i .. i + PassesParGroupe - 1 over P[1..n], with the sentinels
// around.
__attribute__((target("avx2"))) void Groupe(int64_t* P, int n, int i) {
  __m256i porte[Vecteurs], laisse[Vecteurs];
#pragma GCC unroll 8
  for (int k = 0; k < Vecteurs; ++k) porte[k] = laisse[k] = _mm256_set1_epi64x(Plus);
  // The last three steps' extra lanes land on entries i - 3 .. i - 1, which
  // the group leaves as they are: they are put back at the end.
  int64_t dessous[VoiesParVecteur - 1];
  for (int k = 0; k < VoiesParVecteur - 1; ++k) dessous[k] = P[i - (VoiesParVecteur - 1) + k];
  for (int J = n + 1; J >= i - Etendue; --J) {
    const __m256i lu = _mm256_set1_epi64x(P[J - 1]);
    __m256i x[Vecteurs];
    x[0] = UneVoieEnHaut(laisse[Vecteurs - 1], lu);
#pragma GCC unroll 8
    for (int k = 1; k < Vecteurs; ++k) x[k] = laisse[k - 1];
#pragma GCC unroll 8
    for (int k = 0; k < Vecteurs; ++k) Etape4(porte[k], laisse[k], x[k]);
    // The last pass, lane 3 of the last vector, leaves its entry in memory.
    RangerDerniereVoie(P, J + Etendue, laisse[Vecteurs - 1]);
  }
  for (int k = 0; k < VoiesParVecteur - 1; ++k) P[i - (VoiesParVecteur - 1) + k] = dessous[k];
}

}  // namespace

bool PassesVectoriellesPossibles() {
  static const bool possibles = __builtin_cpu_supports("avx2");
  return possibles;
}

int PassesVectorielles(uint64_t* E, int n, bool croissant) {
  if (n - 1 < PassesParGroupe || !PassesVectoriellesPossibles()) return 1;
  const uint64_t haut = uint64_t{1} << 63;
  const uint64_t masque = croissant ? haut : ~haut;
  std::vector<int64_t> tableau(static_cast<size_t>(n) + 2 * Marge);
  // P[q] is entry q, for q from 1 - Marge to n + Marge.
  int64_t* P = tableau.data() + Marge - 1;
  for (int q = 1 - Marge; q <= 0; ++q) P[q] = Moins;
  for (int q = 1; q <= n; ++q) P[q] = static_cast<int64_t>(E[q] ^ masque);
  int i = 1;
  for (; n - i >= PassesParGroupe; i += PassesParGroupe) Groupe(P, n, i);
  for (int q = 1; q <= n; ++q) E[q] = static_cast<uint64_t>(P[q]) ^ masque;
  return i;
}

}  // namespace balsorine
