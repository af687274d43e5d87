// SPDX-License-Identifier: GPL-3.0-or-later
// A client image's paged cells behave as the flat node array: the same
// cells after the same changes (leftovers of moved ranges included), and
// the same end for every subtree passed.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/image.h"
#include "tests_commun.h"

using namespace balsorine;

namespace {

// The flat array's own moves: memmove over the cells.
void DeplacerPlat(TNoeuds& N, int premier, int dernier, int decalage) {
  if (decalage == 0 || dernier < premier) return;
  std::memmove(static_cast<void*>(&N[premier + decalage]), &N[premier],
               static_cast<size_t>(dernier - premier + 1) * sizeof(TNoeud));
}

// The pass of a subtree over flat cells, one cell at a time.
bool PasserPlat(const TNoeuds& N, int& i, int lim) {
  int s = 0;
  for (int k = i; k <= N.Taille(); ++k) {
    s += N[k].Feuille != 0 ? -1 : 1;
    if (s == -1) {
      i = k + 1;
      return true;
    }
    if (s == lim) return false;
  }
  return false;
}

// The pass of the siblings below y over flat cells: one sibling at a time.
bool PasserFreresPlat(const TNoeuds& N, int& i, unsigned char y, int lim, char& dernier) {
  for (;;) {
    if (i > N.Taille()) return false;
    const TNoeud& n = N[i];
    if (n.Feuille != 0 || static_cast<unsigned char>(n.Digit) >= y) return true;
    if (lim <= 1) return false;  // the digit itself would pass the limit
    dernier = n.Digit;
    ++i;
    if (!PasserPlat(N, i, lim - 1)) return false;
  }
}

bool MemesCellules(const TNoeuds& plat, const TCellulesImage& image, std::string& ou) {
  if (plat.Taille() != image.Taille()) {
    ou = "taille " + std::to_string(plat.Taille()) + " / " + std::to_string(image.Taille());
    return false;
  }
  for (int i = 1; i <= plat.Taille(); ++i) {
    const TNoeud &a = plat[i], &b = image[i];
    if (a.Feuille != b.Feuille || a.Digit != b.Digit || a.Adresse != b.Adresse) {
      ou = "cellule " + std::to_string(i);
      return false;
    }
  }
  return true;
}

TNoeud NoeudAuHasard(std::mt19937& g) {
  // Leaves a little more often than digits, so that subtrees close.
  return g() % 9 < 5 ? NoeudFeuille(static_cast<int32_t>(g() % 40) - 1) : NoeudDigit(static_cast<char>('a' + g() % 26));
}

}  // namespace

// Random changes of both kinds of cells, the sizes crossing many pages:
// every cell equal after each change, and every pass ending at the same
// cell (or failing alike) from cells spread over the image.
TEST(CellulesImage, CommeLeTableauPlatSousDesChangementsAuHasard) {
  std::mt19937 g(20261225);
  for (int serie = 0; serie < 6; ++serie) {
    const int taille0 = serie % 2 == 0 ? MaxNoeuds : 40;
    TNoeuds plat(taille0);
    TCellulesImage image(taille0);
    int nb = 0;  // the node count the changes follow, as the algorithms do
    for (int pas = 0; pas < 700; ++pas) {
      const unsigned genre = g() % 10;
      if (genre < 4 && nb > 0) {
        // Room opened after a cell, as Algorithm A and B open it.
        const int d = 1 + static_cast<int>(g() % (g() % 4 == 0 ? 600 : 12));
        const int premier = 1 + static_cast<int>(g() % static_cast<unsigned>(nb));
        if (nb + d > plat.Taille()) {
          plat.Assurer(nb + d);
          image.Assurer(nb + d);
        }
        DeplacerPlat(plat, premier, nb, d);
        image.Deplacer(premier, nb, d);
        for (int k = 0; k < d; ++k) {
          if (g() % 3 == 0) continue;  // some vacated cells keep their leftovers
          const TNoeud n = NoeudAuHasard(g);
          plat[premier + k] = n;
          image.Fixer(premier + k, n);
        }
        nb += d;
      } else if (genre < 6 && nb > 2) {
        // Room closed: a range moved down.
        const int d = 1 + static_cast<int>(g() % static_cast<unsigned>(std::min(nb - 1, 300)));
        const int premier = d + 1 + static_cast<int>(g() % static_cast<unsigned>(nb - d));
        DeplacerPlat(plat, premier, nb, -d);
        image.Deplacer(premier, nb, -d);
        nb -= d;
      } else if (genre < 9) {
        // Cells set one by one, past the node count too.
        const int n = std::min(plat.Taille(), nb + 5);
        for (int k = 0; k < 20 && n > 0; ++k) {
          const int i = 1 + static_cast<int>(g() % static_cast<unsigned>(n));
          const TNoeud c = NoeudAuHasard(g);
          plat[i] = c;
          image.Fixer(i, c);
        }
        nb = std::max(nb, std::min(n, nb + 1));
      } else {
        // The array sized again, larger or smaller.
        const int t = std::max(nb, 1) + static_cast<int>(g() % 200);
        plat.Redimensionner(t);
        image.Redimensionner(t);
      }
      std::string ou;
      ASSERT_TRUE(MemesCellules(plat, image, ou)) << "série " << serie << ", pas " << pas << " : " << ou;
      for (int k = 0; k < 30; ++k) {
        int a = 1 + static_cast<int>(g() % static_cast<unsigned>(plat.Taille() + 1));
        const int lim = 1 + static_cast<int>(g() % 32);
        int b = a;
        const bool p = PasserPlat(plat, a, lim), q = image.Passer(b, lim);
        ASSERT_EQ(p, q) << "série " << serie << ", pas " << pas << ", passe depuis " << b;
        if (p) {
          ASSERT_EQ(a, b) << "série " << serie << ", pas " << pas;
        }
        const auto y = static_cast<unsigned char>('a' + g() % 27);
        a = b = 1 + static_cast<int>(g() % static_cast<unsigned>(plat.Taille() + 1));
        char da = '?', db = '?';
        const bool f = PasserFreresPlat(plat, a, y, lim, da), h = image.PasserFreres(b, y, lim, db);
        ASSERT_EQ(f, h) << "série " << serie << ", pas " << pas << ", frères depuis " << b;
        if (f) {
          ASSERT_EQ(a, b) << "série " << serie << ", pas " << pas;
          ASSERT_EQ(da, db) << "série " << serie << ", pas " << pas;
        }
      }
    }
    // A copy, a flat copy and back: the same cells.
    const TCellulesImage copie = image;
    std::string ou;
    EXPECT_TRUE(MemesCellules(plat, copie, ou)) << ou;
    TNoeuds retour;
    image.CopierVers(retour);
    TCellulesImage depuis;
    depuis.CopierDepuis(retour);
    EXPECT_TRUE(MemesCellules(plat, depuis, ou)) << ou;
  }
}

// An image holds what it was given, not its size: a fresh image of the
// default set's 2000 cells holds none, and one grown to a large trie and
// brought back to two nodes holds few.
TEST(CellulesImage, GranditAvecCeQuElleTient) {
  TImage image;
  EXPECT_EQ(image.Noeuds.Taille(), MaxNoeuds);
  EXPECT_EQ(image.Noeuds.Stockees(), 0);
  ImageInitiale(image);
  EXPECT_EQ(image.Noeuds.Stockees(), 2);
  EXPECT_EQ(test::TexteArbre(image), "| 0");
  image.Noeuds.Redimensionner(2);
  EXPECT_EQ(image.Noeuds.Stockees(), 2);
}
