// SPDX-License-Identifier: GPL-3.0-or-later
// The growth's model under the time slider, from hand-made steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/evenements.h"
#include "engine/limites.h"
#include "modeles/croissance_modele.h"
#include "modeles/segments_lisibles.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// Builds a step in which server ancien splits: it is left with bounds a, server nouveau takes n,
// and partages holds further intervals, empty by default.
TEtapeCroissance Eclatement(int ligne, int ancien, int nouveau, TBornes a, TBornes n, std::vector<TBornes> partages = {}) {
  TEtapeCroissance e{ligne, true, ancien, nouveau, IntervalleDeBornes(a), IntervalleDeBornes(n), {}};
  for (const TBornes& b : partages) e.IntervallesPartages.push_back(IntervalleDeBornes(b));
  return e;
}

// Builds a step that adds a server without a split: the flag is false, and both the old server's
// interval and the list of shared ones stay empty.
TEtapeCroissance ServeurPourIntervalle(int ligne, int ancien, int nouveau, TBornes n) {
  return {ligne, false, ancien, nouveau, {}, IntervalleDeBornes(n), {}};
}

}  // namespace

// Hand-made steps: the marks, the servers and the load at each line, and
// the keys placed by the replayed bounds.
TEST(ModeleCroissance, FiguresEtSegmentsDEtapesConnues) {
  ModeleCroissance m;
  m.Charger({Eclatement(5, 0, 1, {BorneBasse, "m|"}, {"m|", BorneHaute}),
             Eclatement(8, 1, 2, {"m|", "p|"}, {"p|", "t|"}, {{"t|", BorneHaute}}),
             Eclatement(8, 0, 3, {BorneBasse, "d|"}, {"d|", "m|"}),
             ServeurPourIntervalle(11, 1, 4, {"t|", BorneHaute})},
            {"abc", "nop", "zed", "mmm", "qqq", "abc", "ddd", "eee", "pzz", "tab", "uuu", "nnn"});
  EXPECT_EQ(m.NbLignes(), 12);
  EXPECT_EQ(m.Marques(), (std::vector<int>{5, 8, 11}));
  struct Cas {
    int ligne, serveurs;
    double chargement;
  };
  for (const Cas& c : {Cas{0, 1, 0.0}, Cas{4, 1, 100.0}, Cas{5, 2, 62.5}, Cas{7, 2, 87.5}, Cas{8, 4, 50.0},
                       Cas{10, 4, 62.5}, Cas{11, 5, 55.0}, Cas{12, 5, 60.0}}) {
    SCOPED_TRACE(c.ligne);
    EXPECT_EQ(m.NbServeurs(c.ligne), c.serveurs);
    EXPECT_DOUBLE_EQ(m.Chargement(c.ligne), c.chargement);
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(Comparables(m.Segments(4)), (std::vector<Vu>{{0, 1, BorneBasse, BorneHaute, V{"abc", "mmm", "nop", "zed"}}}));
  // "abc" twice: stored once; "pzz" below "p|", "tab" below "t|".
  EXPECT_EQ(Comparables(m.Segments(10)),
            (std::vector<Vu>{{0, 1, BorneBasse, "d|", V{"abc", "ddd"}},
                             {3, 1, "d|", "m|", V{"eee", "mmm"}},
                             {1, 1, "m|", "p|", V{"nop", "pzz"}},
                             {2, 1, "p|", "t|", V{"qqq", "tab"}},
                             {1, 2, "t|", BorneHaute, V{}}}));
  EXPECT_EQ(Comparables(m.Segments(12)).back(), (Vu{4, 1, "t|", BorneHaute, V{"uuu", "zed"}}));
  // The key chooser's list: ascending, "abc" once.
  EXPECT_EQ(m.ClesDistinctes(), (V{"abc", "ddd", "eee", "mmm", "nnn", "nop", "pzz", "qqq", "tab", "uuu", "zed"}));
  m.Vider();
  EXPECT_TRUE(m.Vide());
  EXPECT_TRUE(m.Marques().empty());
  EXPECT_TRUE(m.ClesDistinctes().empty());
}
