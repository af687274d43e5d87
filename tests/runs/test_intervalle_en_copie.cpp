// SPDX-License-Identifier: GPL-3.0-or-later
// The servers asked in the block file's in-memory copy answer as the records
// read into a block would; a record not in the copy is left to LireBloc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fichier_blocs.h"
#include "outils_runs.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

int IntervalleLu(int s, const std::string& cle) {
  TBloc B;
  LireBloc(s, B);
  int k = 0;
  for (int i = 1; i <= B.NbIntervalles; ++i)
    if (DansIntervalle(B.intervalle[i], cle)) k = i;
  return k;
}

}  // namespace

TEST(IntervalleEnCopie, CommeLeBlocLuPourChaqueServeurEtChaqueBorne) {
  for (int ordre = 0; ordre <= 2; ++ordre) {
    Session s;
    s.Executer({600, ordre, false, false, 2026});
    // Every bound of every server, the keys just around it, the marks.
    std::vector<std::string> cles = {"", "_", "_______", "a", "zzzzzzz", "|", "||", "|||||||", "}", "\xE9"};
    TBloc B;
    for (int sv = 0; sv <= Etat.DernierServeur; ++sv) {
      LireBloc(sv, B);
      for (int i = 1; i <= B.NbIntervalles; ++i)
        for (const TCle* c : {&B.intervalle[i].inf, &B.intervalle[i].sup}) {
          const std::string b = c->Chaine();
          cles.insert(cles.end(), {b, b + "a", b.substr(0, b.empty() ? 0 : b.size() - 1)});
        }
    }
    int hors = 0, dans = 0;
    for (int sv = 0; sv <= Etat.DernierServeur; ++sv)
      for (const std::string& k : cles) {
        const int attendu = IntervalleLu(sv, k);
        EXPECT_EQ(IntervalleEnCopie(sv, k), attendu) << "serveur " << sv << " clé « " << k << " »";
        (attendu > 1 ? hors : dans) += attendu != 0;
      }
    // The servers a multicast passes from their bounds alone answer 0, and
    // each one that answers otherwise is stopped at.
    int passes = 0;
    for (const std::string& k : cles) {
      int sv = 0;
      for (;;) {
        const int arret = ServeurPossible(sv, Etat.DernierServeur, k);
        ASSERT_GE(arret, sv) << "clé « " << k << " »";
        for (; sv < arret; ++sv, ++passes) ASSERT_EQ(IntervalleEnCopie(sv, k), 0) << "serveur " << sv << " clé « " << k << " »";
        if (arret > Etat.DernierServeur) break;
        ++sv;
      }
    }
    EXPECT_GT(passes, Etat.DernierServeur);
    EXPECT_GT(dans, 0);
    if (ordre == 0) {
      EXPECT_GT(hors, 0) << "no key in a further interval: the table misses a case";
    }
    // Out of the file, and after the copy is dropped: left to LireBloc.
    EXPECT_EQ(IntervalleEnCopie(-1, "abc"), -1);
    EXPECT_EQ(IntervalleEnCopie(Etat.DernierServeur + 1, "abc"), -1);
    OuvrirSessionBlocs();
    EXPECT_EQ(IntervalleEnCopie(0, "abc"), -1);
    EXPECT_EQ(ServeurPossible(0, Etat.DernierServeur, "abc"), 0);
    IntervalleLu(0, "abc");
    EXPECT_EQ(IntervalleEnCopie(0, "abc"), IntervalleLu(0, "abc"));
  }
}

TEST(IntervalleEnCopie, LesBornesComparablesRangentCommeLesOctets) {
  // Prefixes, zero bytes, bytes above the letters, the empty string.
  const std::vector<std::string> mots = {"", "a", "ab", "abc", "abcdefg", "abcdefa", "b", "_", "_______", "|", "||",
                                         "|||||||", "}", "\xE9", "\xFF\xFF", std::string(1, '\0'),
                                         std::string("a\0", 2), std::string("a\0\0", 3), std::string("a\0b", 3), "m|"};
  for (const std::string& a : mots)
    for (const std::string& b : mots) {
      const bool attendu = std::string_view(a) < std::string_view(b);
      EXPECT_EQ(BorneComparable(a) < BorneComparable(b), attendu) << "« " << a << " » / « " << b << " »";
      EXPECT_EQ(BorneComparable(a) == BorneComparable(b), a == b) << "« " << a << " » / « " << b << " »";
    }
}
