// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers written to files: a point whatever the locale, the C
// library's rounding, right alignment.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/fichier_texte.h"

using namespace balsorine;

namespace {

// Sets the locale for the whole process and puts "C" back at the end.
class LocaleFrancaise {
 public:
  LocaleFrancaise() { ok_ = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr; }
  ~LocaleFrancaise() { std::setlocale(LC_ALL, "C"); }
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

struct CasReel {
  double v;
  int w;
  const char* attendu;
};

// Values the runs write (loads, averages) and the edges of the rounding:
// ties of exact binary values go to the even hundredth, the rest to the
// nearest.
constexpr CasReel Reels[] = {
    {69.44444444, 4, "69.44"}, {5.3333333, 5, " 5.33"}, {75.0, 4, "75.00"},   {62.5, 4, "62.50"},
    {100.0, 4, "100.00"},      {0.0, 4, "0.00"},        {0.0, 5, " 0.00"},    {0.125, 4, "0.12"},
    {0.375, 4, "0.38"},        {2.675, 4, "2.67"},      {0.005, 4, "0.01"},   {0.015, 4, "0.01"},
    {1.005, 4, "1.00"},        {9.995, 4, "9.99"},      {9.9951, 4, "10.00"}, {-1.5, 6, " -1.50"},
    {-0.001, 4, "-0.00"},      {12345678.9, 5, "12345678.90"},            {3.14159, 0, "3.14"},
    {1e20, 4, "100000000000000000000.00"},
};

struct CasEntier {
  long long n;
  int w;
  const char* attendu;
};

constexpr CasEntier Entiers[] = {
    {1, 2, " 1"}, {10, 2, "10"}, {0, 2, " 0"}, {123, 2, "123"}, {-1, 2, "-1"}, {-12, 2, "-12"}, {7, 0, "7"},
    {1234567, 2, "1234567"},
};

void VerifierTables() {
  for (const CasReel& c : Reels) EXPECT_EQ(Reel(c.v, c.w), c.attendu) << c.v << " " << c.w;
  for (const CasEntier& c : Entiers) EXPECT_EQ(Entier(c.n, c.w), c.attendu) << c.n << " " << c.w;
}

}  // namespace

TEST(Nombres, TablesSousLaLocaleC) { VerifierTables(); }

// The window's toolkit sets the C library's locale from the environment:
// under a French locale printf writes a comma, the files keep the point.
TEST(Nombres, TablesSousUneLocaleFrancaise) {
  LocaleFrancaise fr;
  if (!fr.Ok()) GTEST_SKIP() << "locale fr_FR.UTF-8 absente";
  char b[16];
  std::snprintf(b, sizeof b, "%.2f", 69.44);
  EXPECT_STREQ(b, "69,44") << "the locale in effect writes its own separator";
  VerifierTables();
}

// Every quotient the runs can form (keys x 100 / capacity of the servers,
// nodes / transformations) is formatted as the C library formats it in its
// own locale.
TEST(Nombres, CommeLaBibliothequeCSurLesQuotientsDesRuns) {
  int ecarts = 0;
  for (int num = 0; num <= 300000 && ecarts < 10; num += 7) {
    for (int den : {4, 8, 12, 36, 400, 1196, 3, 7, 9999}) {
      const double v = static_cast<double>(num) / den;
      for (int w : {4, 5}) {
        char b[64];
        std::snprintf(b, sizeof b, "%*.2f", w, v);
        if (Reel(v, w) != b) {
          ++ecarts;
          ADD_FAILURE() << num << "/" << den << " : " << Reel(v, w) << " au lieu de " << b;
        }
      }
    }
  }
}

// Any double, every exponent (the largest, subnormals, infinities and
// NaN included): the formatter computes its digits itself, so it is held
// to the C library's fixed notation on numbers no run forms as well.
TEST(Nombres, CommeLaBibliothequeCSurToutesLesGrandeurs) {
  std::mt19937_64 g(12);
  std::vector<double> valeurs = {DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 0.005, 0.015, 0.025, 1e15 + 0.125,
                                 4503599627370495.5, 9007199254740993.0, 1e22, 1.7e300, 5e-324, -0.0,
                                 std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 20000; ++i) {
    // Random bits, mostly with exponents near those of the runs' numbers.
    double v = std::bit_cast<double>(g());
    if (i % 2 == 0) v = std::ldexp(static_cast<double>(g() >> 11), static_cast<int>(g() % 80) - 70);
    valeurs.push_back(v);
  }
  int ecarts = 0;
  for (double v : valeurs) {
    char b[400];
    std::snprintf(b, sizeof b, "%.2f", v);
    if (Reel(v, 0) != b && ++ecarts <= 10) ADD_FAILURE() << Reel(v, 0) << " au lieu de " << b;
  }
}

// Numbers below 10000 come from a table, the others are computed: both give
// std::to_string's digits, at each edge of the table.
TEST(Nombres, ChiffresDeLaTableEtAuDela) {
  for (long long n : {0LL, 7LL, 9LL, 10LL, 99LL, 100LL, 407LL, 999LL, 1000LL, 9998LL, 9999LL, 10000LL, 123456LL, -1LL,
                      -9999LL, -10000LL, LLONG_MAX, LLONG_MIN}) {
    char b[24];
    EXPECT_EQ(std::string(b, EcrireNombreEn(b, n)), std::to_string(n));
    EXPECT_EQ(Entier(n, 6), std::string(std::to_string(n).size() < 6 ? 6 - std::to_string(n).size() : 0, ' ') + std::to_string(n));
  }
}
