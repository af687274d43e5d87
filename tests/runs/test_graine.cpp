// SPDX-License-Identifier: GPL-3.0-or-later
// The seed field's text and the console command that replays a run.
#include <gtest/gtest.h>

#include "engine/etat.h"
#include "runs/graine.h"
#include "tests_commun.h"

using namespace balsorine;
using balsorine::test::DossierTemporaire;

TEST(ChampGraine, Texte) {
  struct Cas {
    const char* texte;
    bool refus;
    // What the optional must hold after the call: a refused text leaves the preset 7 alone, a
    // blank one clears it, and an accepted one replaces it.
    std::optional<uint32_t> graine;
  };
  // 4294967295 is 2^32 - 1, the largest uint32_t, so the next number is refused. Blanks around the
  // digits are accepted, but blanks between them, signs and letters are not.
  const Cas cas[] = {
      {"", false, std::nullopt},          {"   ", false, std::nullopt},     {"0", false, 0u},
      {" 42 ", false, 42u},               {"4294967295", false, 4294967295u}, {"4294967296", true, 7u},
      {"99999999999999999999", true, 7u}, {"-1", true, 7u},                 {"+5", true, 7u},
      {"12a", true, 7u},                  {"1 2", true, 7u},                {"0x10", true, 7u},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    // No accepted row expects 7, so finding 7 afterwards shows that the call left the optional
    // untouched.
    std::optional<uint32_t> g = 7u;
    const auto refus = LireChampGraine(c.texte, g);
    EXPECT_EQ(refus.has_value(), c.refus);
    if (refus) {
      EXPECT_EQ(*refus, MessageGraine);
    }
    EXPECT_EQ(g, c.graine);
  }
}

TEST(ChampGraine, CommandeDeRejeu) {
  DossierTemporaire d;
  struct Cas {
    int cles, ordre;
    bool trace, arbres, partition, doubles;
    const char* commande;
  };
  // Order 0 and options that are off add nothing to the command; the seed comes from the argument,
  // the rest from Etat.Reglages.
  const Cas cas[] = {
      {100, 0, false, false, false, false, "balsorine-cli --graine 7 --cles 100 executer"},
      {3000, 1, true, false, false, false, "balsorine-cli --graine 7 --cles 3000 --ordre croissant --trace executer"},
      {1, 2, false, true, true, true,
       "balsorine-cli --graine 7 --cles 1 --ordre decroissant --arbres --partition --doubles executer"},
  };
  for (const Cas& c : cas) {
    // Etat outlives each row, so every setting is assigned again; otherwise the --trace of the
    // second row would carry into the third.
    Etat.Reglages.NbClesGenerees = c.cles;
    Etat.Reglages.OrdreInsertion = c.ordre;
    Etat.Reglages.Trace = c.trace;
    Etat.Reglages.VerifArbres = c.arbres;
    Etat.Reglages.VerifPartition = c.partition;
    Etat.Reglages.VerifDoubles = c.doubles;
    EXPECT_EQ(CommandeRejeu(7), c.commande);
  }
}
