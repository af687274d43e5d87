// SPDX-License-Identifier: GPL-3.0-or-later
// A client image's cells, held flat or in pages, behave as the flat node
// array: the same cells after the same changes (leftovers of moved ranges
// included), and the same end for every subtree passed, the top-level
// starts an image keeps included.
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
// cell (or failing alike) from cells spread over the image and from its
// first cell, where the top-level starts are kept across the changes.
// Images held flat, in pages, and moved from one to the other on the way.
TEST(CellulesImage, CommeLeTableauPlatSousDesChangementsAuHasard) {
  std::mt19937 g(20261225);
  enum { Plate, EnPages, Changeante };
  for (int serie = 0; serie < 9; ++serie) {
    const int taille0 = serie % 2 == 0 ? MaxNoeuds : 40;
    const int disposition = serie % 3;
    TNoeuds plat(taille0);
    TCellulesImage image(taille0);
    if (disposition == Plate) image.FixerPlafondPlat(1 << 20);
    if (disposition == EnPages) image.FixerPlafondPlat(0);
    int nb = 0;  // the node count the changes follow, as the algorithms do
    for (int pas = 0; pas < 700; ++pas) {
      if (disposition == Changeante && g() % 50 == 0) image.FixerPlafondPlat(static_cast<int>(g() % 1500));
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
      // From the first cell, as a walk starts: mostly with one limit (the
      // one the starts are kept for), at times a lower or a higher one.
      for (int k = 0; k < 6; ++k) {
        const unsigned choix = g() % 8;
        const int lim = choix == 0 ? 3 : choix == 1 ? 40 : 11;
        const auto y = static_cast<unsigned char>(k == 0 ? 0xFF : 'a' + g() % 27);
        int a = 1, b = 1;
        char da = '?', db = '?';
        const bool f = PasserFreresPlat(plat, a, y, lim, da), h = image.PasserFreres(b, y, lim, db);
        ASSERT_EQ(f, h) << "série " << serie << ", pas " << pas << ", frères depuis 1, limite " << lim;
        if (f) {
          ASSERT_EQ(a, b) << "série " << serie << ", pas " << pas << ", limite " << lim;
          ASSERT_EQ(da, db) << "série " << serie << ", pas " << pas << ", limite " << lim;
          // From the sibling it stopped at, as a test of a start found.
          int a2 = a, b2 = b;
          const bool f2 = PasserFreresPlat(plat, a2, 'z', lim, da), h2 = image.PasserFreres(b2, 'z', lim, db);
          ASSERT_EQ(f2, h2) << "série " << serie << ", pas " << pas << ", frères depuis " << b;
          if (f2) {
            ASSERT_EQ(a2, b2) << "série " << serie << ", pas " << pas;
          }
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
    // The first cells alone, as the checks read them: fewer or more than
    // those held.
    for (const int n : {0, image.Stockees() / 2, std::min(image.Stockees() + 7, image.Taille()), image.Taille()}) {
      TNoeuds debut(3);
      image.CopierDebutVers(debut, n);
      ASSERT_EQ(debut.Taille(), n);
      for (int i = 1; i <= n; ++i)
        ASSERT_TRUE(debut[i].Feuille == plat[i].Feuille && debut[i].Digit == plat[i].Digit &&
                    debut[i].Adresse == plat[i].Adresse)
            << "série " << serie << ", cellule " << i << " / " << n;
    }
  }
}

// A well-formed trie changed as the algorithms change one: room opened
// or closed with Deplacer, a digit and its leaf written in the room, cells
// changing kind in place, a few changes between two walks. The walk's pass of the top-level
// siblings from the first cell, which keeps the starts it found across
// the changes, ends where the flat array's pass ends, for every
// character. Flat images only: pages keep no starts.
TEST(CellulesImage, LesDebutsDuHautSuiventLesChangements) {
  std::mt19937 g(20261226);
  constexpr int Lim = 11;
  for (int serie = 0; serie < 40; ++serie) {
    // Top-level subtrees 'a'..: each a digit, a few digit-leaf pairs, its leaf.
    TNoeuds plat(64);
    int nb = 0;
    auto ajouter = [&](const TNoeud& n) {
      plat.Assurer(nb + 1);
      plat[++nb] = n;
    };
    for (char c = 'a'; c <= 'x'; c = static_cast<char>(c + 1 + g() % 3)) {
      ajouter(NoeudDigit(c));
      for (int k = static_cast<int>(g() % 4); k > 0; --k) {
        ajouter(NoeudDigit(static_cast<char>('a' + g() % 26)));
        ajouter(NoeudFeuille(static_cast<int32_t>(g() % 30)));
      }
      ajouter(NoeudFeuille(static_cast<int32_t>(g() % 30)));
    }
    ajouter(NoeudDigit(Barre));
    ajouter(NoeudFeuille(0));
    TImage image;
    image.Noeuds.FixerPlafondPlat(1 << 20);
    TArbre arbre;
    arbre.Noeuds = plat;
    arbre.NbNoeuds = nb;
    image = arbre;
    for (int pas = 0; pas < 300; ++pas) {
      for (int change = 1 + static_cast<int>(g() % 3); change > 0; --change) {
        const unsigned genre = g() % 5;
        if (genre < 2) {
          // k digit-leaf pairs put before cell p: the trie stays well formed.
          const int k = 1 + static_cast<int>(g() % 3);
          const int p = 1 + static_cast<int>(g() % static_cast<unsigned>(nb));
          plat.Assurer(nb + 2 * k);
          image.Noeuds.Assurer(nb + 2 * k);
          DeplacerPlat(plat, p, nb, 2 * k);
          image.Noeuds.Deplacer(p, nb, 2 * k);
          for (int q = p; q < p + 2 * k; q += 2) {
            const TNoeud digit = NoeudDigit(static_cast<char>('a' + g() % 26)), feuille = NoeudFeuille(7);
            plat[q] = digit;
            plat[q + 1] = feuille;
            image.Noeuds.Fixer(q, digit);
            image.Noeuds.Fixer(q + 1, feuille);
          }
          nb += 2 * k;
        } else if (genre < 4) {
          // A digit followed by its leaf taken out, when there is one.
          int p = 1 + static_cast<int>(g() % static_cast<unsigned>(nb - 1));
          while (p < nb && !(plat[p].Feuille == 0 && plat[p + 1].Feuille != 0 && plat[p].Digit != Barre)) ++p;
          if (p >= nb) continue;
          DeplacerPlat(plat, p + 2, nb, -2);
          image.Noeuds.Deplacer(p + 2, nb, -2);
          nb -= 2;
        } else if (genre < 5 && g() % 2 == 0) {
          // Two cells change kind in place: two sibling pairs x 0 y 0
          // become x y 0 0 (y under x), or back.
          int p = 1 + static_cast<int>(g() % static_cast<unsigned>(nb));
          auto forme = [&](int q, const char* f) {
            for (int k = 0; k < 4; ++k)
              if (q + k > nb || (plat[q + k].Feuille != 0) != (f[k] == 'f') ||
                  (f[k] == 'd' && plat[q + k].Digit == Barre))
                return false;
            return true;
          };
          while (p + 3 <= nb && !forme(p, "dfdf") && !forme(p, "ddff")) ++p;
          if (p + 3 > nb) continue;
          const TNoeud a = plat[p + 1], b = plat[p + 2];
          const TNoeud na = a.Feuille != 0 ? NoeudDigit(b.Digit) : NoeudFeuille(a.Adresse);
          const TNoeud nb2 = b.Feuille != 0 ? NoeudDigit(a.Digit) : NoeudFeuille(b.Adresse);
          plat[p + 1] = na;
          plat[p + 2] = nb2;
          image.Noeuds.Fixer(p + 1, na);
          image.Noeuds.Fixer(p + 2, nb2);
        } else {
          // A cell's field changed, its kind kept.
          const int p = 1 + static_cast<int>(g() % static_cast<unsigned>(nb));
          TNoeud n = plat[p];
          if (n.Feuille != 0) {
            n.Adresse = 12;
          } else if (n.Digit != Barre) {
            n.Digit = static_cast<char>('a' + g() % 26);
          }
          plat[p] = n;
          image.Noeuds.Fixer(p, n);
        }
      }
      for (int k = 0; k < 4; ++k) {
        const auto y = static_cast<unsigned char>('a' + g() % 26);
        int a = 1, b = 1;
        char da = '?', db = '?';
        const bool f = PasserFreresPlat(plat, a, y, Lim, da), h = image.Noeuds.PasserFreres(b, y, Lim, db);
        ASSERT_TRUE(f) << "série " << serie << ", pas " << pas;
        ASSERT_EQ(f, h) << "série " << serie << ", pas " << pas;
        ASSERT_EQ(a, b) << "série " << serie << ", pas " << pas << ", caractère " << y;
        ASSERT_EQ(da, db) << "série " << serie << ", pas " << pas << ", caractère " << y;
      }
    }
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
