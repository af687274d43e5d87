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
    EXPECT_GT(dans, 0);
    if (ordre == 0) {
      EXPECT_GT(hors, 0) << "no key in a further interval: the table misses a case";
    }
    // Out of the file, and after the copy is dropped: left to LireBloc.
    EXPECT_EQ(IntervalleEnCopie(-1, "abc"), -1);
    EXPECT_EQ(IntervalleEnCopie(Etat.DernierServeur + 1, "abc"), -1);
    OuvrirSessionBlocs();
    EXPECT_EQ(IntervalleEnCopie(0, "abc"), -1);
    IntervalleLu(0, "abc");
    EXPECT_EQ(IntervalleEnCopie(0, "abc"), IntervalleLu(0, "abc"));
  }
}
