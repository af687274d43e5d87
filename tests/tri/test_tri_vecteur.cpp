// The exchange sort's passes, run together in groups in vector registers
// and four at a time in scalar registers, against the passes one after
// another, on entries as the sort makes them and on any 64-bit numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tri/passes.h"
#include "tri/tri_vecteur.h"

using namespace balsorine;

namespace {

using Entrees = std::vector<uint64_t>;  // entries 1..n, [0] unused

// The exchange sort as it is defined: pass i from 1 to n - 1, j from n down
// to i + 1, entry j - 1 and entry j exchanged when j - 1 is the greater
// (ascending) or the smaller (descending). Only passes 1 .. fin - 1.
// avant(a, b): a sorts before b.
template <class Avant>
void PassesSimples(Entrees& e, int n, int fin, Avant avant) {
  for (int i = 1; i <= n - 1 && i < fin; ++i)
    for (int j = n; j >= i + 1; --j)
      if (avant(e[j], e[j - 1])) std::swap(e[j - 1], e[j]);
}

// Kinds of entries.
enum class Sorte {
  PeuDeLignes,    // lines of a generated file, few distinct ones: many equal
  LignesVariees,  // lines of a generated file, mostly distinct, extremes among them
  Nombres,        // any 64-bit numbers, the extremes and the sign bit included
};

constexpr uint64_t PlusGrandeLigne = 3'904'305'912'313'343ULL;  // 38^9 - 1

// The line of an entry of the sort: a compact number above a 16-bit index.
uint64_t Ligne(uint64_t e) { return e >> 16; }

struct Cas {
  int n;
  bool croissant;
  Sorte sorte;
};

std::string NomDe(const ::testing::TestParamInfo<Cas>& info) {
  const char* sortes[] = {"PeuDeLignes", "LignesVariees", "Nombres"};
  return std::string(sortes[static_cast<int>(info.param.sorte)]) + "_" + std::to_string(info.param.n) +
         (info.param.croissant ? "_Croissant" : "_Decroissant");
}

// Entries for a case: for lines, the line above its index k (ascending) or
// 0xFFFF - k (descending), so that equal lines keep their order.
Entrees EntreesAuHasard(const Cas& c, unsigned graine) {
  std::mt19937_64 g(graine);
  Entrees e(static_cast<size_t>(c.n) + 1);
  const uint64_t extremes[] = {0, 1, PlusGrandeLigne, PlusGrandeLigne - 1};
  const uint64_t nombres[] = {0, 1, UINT64_MAX, UINT64_MAX - 1, uint64_t{1} << 63, (uint64_t{1} << 63) - 1};
  for (int k = 1; k <= c.n; ++k) {
    const uint64_t indice = c.croissant ? static_cast<uint64_t>(k) : 0xFFFF - static_cast<uint64_t>(k);
    switch (c.sorte) {
      case Sorte::PeuDeLignes: e[k] = (g() % 5 * 1'000'003 << 16) | indice; break;
      case Sorte::LignesVariees:
        e[k] = ((g() % 8 == 0 ? extremes[g() % 4] : g() % (PlusGrandeLigne + 1)) << 16) | indice;
        break;
      case Sorte::Nombres: e[k] = g() % 4 == 0 ? nombres[g() % 6] : (g() % 3 == 0 ? g() % 7 : g()); break;
    }
  }
  return e;
}

class PassesGroupees : public ::testing::TestWithParam<Cas> {
 protected:
  // a sorts before b, as the sort compares the lines of its entries.
  bool Avant(uint64_t a, uint64_t b) const {
    const Cas& c = GetParam();
    if (c.sorte != Sorte::Nombres) return c.croissant ? Ligne(a) < Ligne(b) : Ligne(a) > Ligne(b);
    return c.croissant ? a < b : a > b;
  }
};

// The vector passes leave the array exactly as the same passes one after
// another, compared as the sort compares lines; the plain passes finish it
// into the order of the whole sort.
TEST_P(PassesGroupees, CommeLesPassesUneAUne) {
  if (!PassesVectoriellesPossibles()) GTEST_SKIP() << "no AVX2 on this machine";
  const Cas c = GetParam();
  auto avant = [&](uint64_t a, uint64_t b) { return Avant(a, b); };
  for (unsigned graine = 1; graine <= 3; ++graine) {
    const Entrees depart = EntreesAuHasard(c, graine);
    Entrees vecteur = depart;
    const int fin = PassesVectorielles(vecteur.data(), c.n, c.croissant);
    // Whole groups of passes, as long as a whole group of the n - 1 passes
    // remains.
    EXPECT_EQ(fin, 1 + (c.n - 1) / PassesParGroupe * PassesParGroupe);

    Entrees simple = depart;
    PassesSimples(simple, c.n, fin, avant);
    ASSERT_EQ(vecteur, simple) << "after passes 1.." << fin - 1 << ", seed " << graine;

    PassesSimples(vecteur, c.n, c.n, avant);
    Entrees toutes = depart;
    PassesSimples(toutes, c.n, c.n, avant);
    EXPECT_EQ(vecteur, toutes) << "seed " << graine;
  }
}

// The scalar passes, on every machine: from the first pass, and from the
// middle of the passes as after the vector ones.
TEST_P(PassesGroupees, PassesScalaires) {
  const Cas c = GetParam();
  auto avant = [&](uint64_t a, uint64_t b) { return Avant(a, b); };
  static const Tab1<std::string, TailleMonotonie> sansLignes{};
  const Entrees depart = EntreesAuHasard(c, 7);
  Entrees toutes = depart;
  PassesSimples(toutes, c.n, c.n, avant);
  for (int debut : {1, c.n / 2 + 1}) {
    Entrees e = depart;
    PassesSimples(e, c.n, debut, avant);
    c.croissant ? Passes<true, true>(e.data(), sansLignes, c.n, debut)
                : Passes<false, true>(e.data(), sansLignes, c.n, debut);
    EXPECT_EQ(e, toutes) << "from pass " << debut;
  }
}

// Small sizes, sizes around whole groups, the largest runs.
std::vector<Cas> TousLesCas() {
  constexpr int G = PassesParGroupe;
  std::vector<Cas> cas;
  for (Sorte s : {Sorte::PeuDeLignes, Sorte::LignesVariees, Sorte::Nombres})
    for (int n : {0, 1, 2, 3, 15, 16, 17, 31, 33, 799, 800, G, G + 1, G + 2, 2 * G, 2 * G + 1, 2 * G + 2})
      for (bool croissant : {true, false}) cas.push_back({n, croissant, s});
  return cas;
}

INSTANTIATE_TEST_SUITE_P(Tri, PassesGroupees, ::testing::ValuesIn(TousLesCas()), NomDe);

// Already in order, in reverse order, all equal: the passes' extremes.
TEST(GroupesDePasses, OrdresParticuliers) {
  if (!PassesVectoriellesPossibles()) GTEST_SKIP() << "no AVX2 on this machine";
  const int n = 100;
  for (bool croissant : {true, false}) {
    for (int forme = 0; forme < 3; ++forme) {
      Entrees e(n + 1);
      for (int k = 1; k <= n; ++k) {
        const uint64_t ligne = forme == 0 ? k : forme == 1 ? n - k : 7;
        e[k] = (ligne << 16) | static_cast<uint64_t>(croissant ? k : 0xFFFF - k);
      }
      Entrees simple = e;
      const int fin = PassesVectorielles(e.data(), n, croissant);
      PassesSimples(simple, n, fin, [&](uint64_t a, uint64_t b) { return croissant ? a < b : a > b; });
      EXPECT_EQ(e, simple) << "shape " << forme << (croissant ? " ascending" : " descending");
    }
  }
}

}  // namespace
