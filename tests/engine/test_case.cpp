// SPDX-License-Identifier: GPL-3.0-or-later
// Bucket operations and the server split.
#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

#include "engine/case.h"
#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "tests_commun.h"
#include "engine/noms_fichiers.h"

using namespace balsorine;
using balsorine::test::DossierTemporaire;
using balsorine::test::LireLignes;

namespace {

using balsorine::test::ArbreDe;
using balsorine::test::TexteArbre;

// The keys of a bucket, separated by blanks.
std::string TexteCase(const TBloc& B) {
  std::string s;
  for (int i = 1; i <= B.NbCles; ++i) {
    if (i > 1) s += ' ';
    s += B.Cles[i].Texte();
  }
  return s;
}

// The intervals of a block as "(inf,sup]" one after the other.
std::string TexteIntervalles(const TBloc& B) {
  std::string s;
  for (int i = 1; i <= B.NbIntervalles; ++i)
    s += "(" + B.intervalle[i].inf.Chaine() + "," + B.intervalle[i].sup.Chaine() + "]";
  return s;
}

void RemplirCase(TBloc& B, const std::vector<std::string>& cles) {
  B.NbCles = static_cast<int>(cles.size());
  for (int i = 1; i <= B.NbCles; ++i) B.Cles[i].Affecter(cles[static_cast<size_t>(i) - 1]);
}

// Sets Etat.Bloc to a server with the trie and the single interval given,
// and an empty bucket.
void PreparerServeur(const char* arbre, const char* inf, const char* sup) {
  Etat.Bloc = test::BlocDe({}, {{inf, sup}}, arbre);
}

void OuvrirTrace() { Etat.FichierTrace.Creer(CheminDe(NomTraceExecution)); }

std::vector<std::string> LignesTrace() {
  Etat.FichierTrace.Fermer();
  return LireLignes(CheminDe(NomTraceExecution));
}

}  // namespace

// ---------------------------------------------------------------- bucket

TEST(RechercherCase, PositionsDansLaCase) {
  DossierTemporaire d;
  TBloc& B = Etat.Bloc;
  RemplirCase(B, {"bbb", "ddd", "fff"});
  struct Cas {
    const char* cle;
    bool existe;
    int position;
  } cas[] = {
      {"aaa", false, 1}, {"bbb", true, 1},  {"bb", false, 1},  {"bbba", false, 2}, {"ccc", false, 2},
      {"ddd", true, 2},  {"eee", false, 3}, {"fff", true, 3},  {"ffg", false, 4},  {"zzz", false, 4},
  };
  for (const Cas& c : cas) {
    bool existe = !c.existe;
    int position = -5;
    RechercherCase(B, c.cle, existe, position);
    EXPECT_EQ(existe, c.existe) << c.cle;
    EXPECT_EQ(position, c.position) << c.cle;
  }
}

TEST(RechercherCase, CaseVide) {
  DossierTemporaire d;
  Etat.Bloc.NbCles = 0;
  bool existe = true;
  int position = 0;
  RechercherCase(Etat.Bloc, "abc", existe, position);
  EXPECT_FALSE(existe);
  EXPECT_EQ(position, 1);
}

TEST(RechercherCase, CleLongueCompareeEntiere) {
  // The stored key is cut; the searched key is compared uncut.
  DossierTemporaire d;
  RemplirCase(Etat.Bloc, {"abcdefgh"});
  ASSERT_EQ(Etat.Bloc.Cles[1].Chaine(), "abcdefg");
  bool existe = true;
  int position = 0;
  RechercherCase(Etat.Bloc, "abcdefgh", existe, position);
  EXPECT_FALSE(existe);
  EXPECT_EQ(position, 2);
  RechercherCase(Etat.Bloc, "abcdefg", existe, position);
  EXPECT_TRUE(existe);
  EXPECT_EQ(position, 1);
}

// A large bucket is halved before it is read in turn: every position, each
// key and each gap between keys (a prefix, an extension, the ends), gives
// the first key not below the one searched, for bucket sizes around the
// point where halving starts.
TEST(RechercherCase, GrandeCase) {
  DossierTemporaire d;
  TBloc B;
  for (const int n : {7, 8, 9, 10, 17, 64, 1000}) {
    SCOPED_TRACE(n);
    std::vector<std::string> cles;
    for (int i = 0; i < n; ++i) cles.push_back(std::string(1, static_cast<char>('b' + i % 20)) + std::to_string(1000 + i));
    std::sort(cles.begin(), cles.end());
    B.Cles.Assurer(n);
    RemplirCase(B, cles);
    auto verifier = [&](const std::string& cle, bool existe, int position) {
      bool e = !existe;
      int p = -1;
      RechercherCase(B, cle, e, p);
      EXPECT_EQ(e, existe) << cle;
      EXPECT_EQ(p, position) << cle;
    };
    verifier("a", false, 1);
    verifier("z", false, n + 1);
    for (int i = 0; i < n; ++i) {
      const std::string& c = cles[static_cast<size_t>(i)];
      verifier(c, true, i + 1);
      verifier(c.substr(0, c.size() - 1), false, i + 1);
      verifier(c + "a", false, i + 2);
    }
  }
}

TEST(InsererDansCase, AuxTroisPlaces) {
  DossierTemporaire d;
  TBloc& B = Etat.Bloc;
  B.NbCles = 0;
  InsererDansCase(B, "mmm", 1);
  EXPECT_EQ(TexteCase(B), "mmm");
  InsererDansCase(B, "aaa", 1);  // at the front
  EXPECT_EQ(TexteCase(B), "aaa mmm");
  InsererDansCase(B, "zzz", 3);  // after the last
  EXPECT_EQ(TexteCase(B), "aaa mmm zzz");
  InsererDansCase(B, "ggg", 2);  // in the middle
  EXPECT_EQ(TexteCase(B), "aaa ggg mmm zzz");
  EXPECT_EQ(B.NbCles, 4);
}

TEST(InsererDansCase, CleCoupeeASeptCaracteres) {
  DossierTemporaire d;
  Etat.Bloc.NbCles = 0;
  InsererDansCase(Etat.Bloc, "abcdefghij", 1);
  EXPECT_EQ(Etat.Bloc.NbCles, 1);
  EXPECT_EQ(Etat.Bloc.Cles[1].Chaine(), "abcdefg");
}

TEST(InsererDansCase, ParRechercherCase) {
  DossierTemporaire d;
  TBloc& B = Etat.Bloc;
  B.NbCles = 0;
  for (const char* k : {"pqr", "abc", "xyz", "lmn"}) {
    bool existe = false;
    int position = 0;
    RechercherCase(B, k, existe, position);
    ASSERT_FALSE(existe);
    InsererDansCase(B, k, position);
  }
  EXPECT_EQ(TexteCase(B), "abc lmn pqr xyz");
}

// ---------------------------------------------------------------- five keys

struct CasCinq {
  const char* nom;
  std::vector<std::string> Case;
  const char* cle;
  std::vector<std::string> cinq;
  const char* milieu;
  const char* C;
  const char* ancien;  // bucket of the old server after RepartirCles
  const char* neuf;    // bucket of the new server
};

class OrdonnerCinqTest : public ::testing::TestWithParam<CasCinq> {};

TEST_P(OrdonnerCinqTest, CleMilieuEtPartage) {
  const CasCinq& c = GetParam();
  DossierTemporaire d;
  RemplirCase(Etat.Bloc, c.Case);
  std::string Milieu = "?", C = "?";
  OrdonnerCinq(c.cle, Milieu, C);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Etat.CinqCles[i], c.cinq[static_cast<size_t>(i) - 1]) << i;
  EXPECT_EQ(Milieu, c.milieu);
  EXPECT_EQ(C, c.C);
  RepartirCles(C);
  EXPECT_EQ(TexteCase(Etat.Bloc), c.ancien);
  EXPECT_EQ(TexteCase(Etat.Bloc2), c.neuf);
}

INSTANTIATE_TEST_SUITE_P(
    Exemples, OrdonnerCinqTest,
    ::testing::Values(
        CasCinq{"ExempleA", {"aaur", "aygr", "bcd", "bxy"}, "ayyihi",
                {"aaur", "aygr", "ayyihi", "bcd", "bxy"}, "ayyihi_", "a",
                "aaur aygr ayyihi", "bcd bxy"},
        // 'ab' third (the new key) and 'abc' fifth: C ends with '_'.
        CasCinq{"PrefixeTroisieme", {"aaa", "aab", "abb", "abc"}, "ab",
                {"aaa", "aab", "ab", "abb", "abc"}, "ab_____", "ab_",
                "aaa aab ab", "abb abc"},
        // The same five keys with 'abc' as the new key.
        CasCinq{"PrefixeCinquieme", {"aaa", "aab", "ab", "abb"}, "abc",
                {"aaa", "aab", "ab", "abb", "abc"}, "ab_____", "ab_",
                "aaa aab ab", "abb abc"},
        // Suivant is the fifth key, not the fourth: 'abf' goes to the new server.
        CasCinq{"Suivant", {"abc", "abd", "abe", "abf"}, "abg",
                {"abc", "abd", "abe", "abf", "abg"}, "abe____", "abe",
                "abc abd abe", "abf abg"},
        // The fourth key stays with the old server when it is below C|.
        CasCinq{"QuatriemeGarde", {"baa", "bab", "bac", "bad"}, "caa",
                {"baa", "bab", "bac", "bad", "caa"}, "bac____", "b",
                "baa bab bac bad", "caa"},
        CasCinq{"NouvelleClePremiere", {"mmm", "nnn", "ooo", "ppp"}, "aaa",
                {"aaa", "mmm", "nnn", "ooo", "ppp"}, "nnn____", "n",
                "aaa mmm nnn", "ooo ppp"},
        // A 7-letter middle key is not padded; the split string has 7 characters.
        CasCinq{"SeptCaracteres", {"abcdefa", "abcdefb", "abcdefd", "abcdefe"}, "abcdefc",
                {"abcdefa", "abcdefb", "abcdefc", "abcdefd", "abcdefe"}, "abcdefc", "abcdefc",
                "abcdefa abcdefb abcdefc", "abcdefd abcdefe"},
        // The new key stays whole in CinqCles and is cut when shared.
        CasCinq{"CleLongue", {"aaa", "bbb", "ddd", "eee"}, "cccccccccc",
                {"aaa", "bbb", "cccccccccc", "ddd", "eee"}, "cccccccccc", "c",
                "aaa bbb ccccccc", "ddd eee"}),
    [](const ::testing::TestParamInfo<CasCinq>& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- EclaterServeur

struct CasEclatement {
  const char* nom;
  const char* arbre;  // the old server's trie
  const char* inf;    // its interval 1
  const char* sup;
  const char* cle;    // the new key
  const char* C;
  int nouveau;
  int P;
  const char* resultat;
  const char* indices;  // trace line of the walk
};

class EclaterServeurTest : public ::testing::TestWithParam<CasEclatement> {};

TEST_P(EclaterServeurTest, ArbreDuServeurEclate) {
  const CasEclatement& c = GetParam();
  DossierTemporaire d;
  PreparerServeur(c.arbre, c.inf, c.sup);
  int P = -1;
  EclaterServeur(c.cle, c.C, c.nouveau, P);
  EXPECT_EQ(P, c.P);
  EXPECT_EQ(TexteArbre(Etat.Bloc.Arbre), c.resultat);
  // Leaves and digits stay balanced.
  int feuilles = 0;
  for (int i = 1; i <= Etat.Bloc.Arbre.NbNoeuds; ++i) feuilles += Etat.Bloc.Arbre.Noeuds[i].EstFeuille();
  EXPECT_EQ(2 * feuilles, Etat.Bloc.Arbre.NbNoeuds);
}

TEST_P(EclaterServeurTest, LignesDeTrace) {
  const CasEclatement& c = GetParam();
  DossierTemporaire d;
  OuvrirTrace();
  Etat.Reglages.Trace = true;
  PreparerServeur(c.arbre, c.inf, c.sup);
  int P = -1;
  EclaterServeur(c.cle, c.C, c.nouveau, P);
  const std::vector<std::string> attendu = {"/ / / / / Eclatement du serveur", "Application de QXV sur le serveur",
                                            c.indices};
  EXPECT_EQ(LignesTrace(), attendu);
}

TEST_P(EclaterServeurTest, SansTraceRienNEstEcrit) {
  const CasEclatement& c = GetParam();
  DossierTemporaire d;
  OuvrirTrace();
  Etat.Reglages.Trace = false;
  PreparerServeur(c.arbre, c.inf, c.sup);
  int P = -1;
  EclaterServeur(c.cle, c.C, c.nouveau, P);
  EXPECT_TRUE(LignesTrace().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Exemples, EclaterServeurTest,
    ::testing::Values(
        // The four worked examples of a split.
        CasEclatement{"Serveur0SurM", "| 0", "_______", "|||||||", "ayyihi", "m", 1, 0, "m 0 | 1",
                      "Ind_d=1Ind_m=2"},
        CasEclatement{"CheminPrefixeDeC", "m 0 | 1", "_______", "m|", "mab", "ma", 2, 1, "m a 0 2 | 1",
                      "Ind_d=1Ind_m=2"},
        CasEclatement{"Serveur1SurNM", "| 1", "m|", "|||||||", "nmz", "nm", 3, 0, "n m 1 3 | Nil",
                      "Ind_d=1Ind_m=2"},
        CasEclatement{"Serveur8UnChiffreDeT", "| 8", "nmn_|", "nmnn_|", "nmnma", "nmnm", 14, 0,
                      "n m n m 8 n 14 Nil Nil Nil | Nil", "Ind_d=1Ind_m=2"},
        // C shares no first character with the path: the new subtree goes
        // before the top-level subtree of the leaf (IndD).
        CasEclatement{"AvantLeSousArbre", "m 0 | 1", "m|", "|||||||", "zz", "r", 2, 0, "m 0 r 1 | 2",
                      "Ind_d=3Ind_m=4"},
        // C shares 'm' with the path 'mb' and leaves it at 'b': insertion
        // before the digit node 'b'.
        CasEclatement{"DivergenceDansLaPile", "m b 0 5 | 1", "_______", "mb|", "maa", "ma", 6, 1,
                      "m a 0 b 6 5 | 1", "Ind_d=1Ind_m=3"},
        // Two characters added after the path 'm': one Nil leaf, the old one.
        CasEclatement{"DeuxCaracteresApresLeChemin", "m 0 | 1", "_______", "m|", "mabc", "mab", 2, 1,
                      "m a b 0 2 Nil | 1", "Ind_d=1Ind_m=2"},
        // A middle key that prefixes the largest: a digit '_' enters the trie.
        CasEclatement{"ChiffreSouligne", "| 0", "_______", "|||||||", "abc", "ab_", 1, 0,
                      "a b _ 0 1 Nil | Nil", "Ind_d=1Ind_m=2"},
        // Split string of 7 characters.
        CasEclatement{"SeptCaracteres", "| 0", "_______", "|||||||", "abcdefc", "abcdefc", 1, 0,
                      "a b c d e f c 0 1 Nil Nil Nil Nil Nil | Nil", "Ind_d=1Ind_m=2"}),
    [](const ::testing::TestParamInfo<CasEclatement>& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- PartagerIntervalles

struct CasPartage {
  const char* nom;
  const char* inf;  // interval 1 of the old server before the split
  const char* sup;
  const char* C;
  int P;
  int nouveau;
  const char* ancien;  // intervals of the old server afterwards
  const char* neuf;    // intervals of the new server
  const char* arbreNeuf;
};

class PartagerIntervallesTest : public ::testing::TestWithParam<CasPartage> {};

TEST_P(PartagerIntervallesTest, IntervallesDesDeuxServeurs) {
  const CasPartage& c = GetParam();
  DossierTemporaire d;
  PreparerServeur("| 0", c.inf, c.sup);
  Etat.Bloc2.NbIntervalles = 7;  // left over from an earlier use of Bloc2
  Etat.Bloc2.Arbre = ArbreDe("a 4 b 5 | 6");
  PartagerIntervalles(c.C, c.P, c.nouveau);
  EXPECT_EQ(TexteIntervalles(Etat.Bloc), c.ancien);
  EXPECT_EQ(TexteIntervalles(Etat.Bloc2), c.neuf);
  EXPECT_EQ(TexteArbre(Etat.Bloc2.Arbre), c.arbreNeuf);
}

INSTANTIATE_TEST_SUITE_P(
    Exemples, PartagerIntervallesTest,
    ::testing::Values(
        // The three worked examples of the intervals.
        CasPartage{"Serveur0SurM", "_______", "|||||||", "m", 0, 1, "(_______,m|]", "(m|,|||||||]", "| 1"},
        CasPartage{"Serveur1SurNM", "m|", "|||||||", "nm", 0, 3, "(m|,nm|](n|,|]", "(nm|,n|]", "| 3"},
        CasPartage{"Serveur8BasEgalHaut", "nmn_|", "nmnn_|", "nmnm", 0, 14, "(nmn_|,nmnm|]", "(nmnm|,nmnn_|]",
                   "| 14"},
        // After the path 'm': the new server stops at 'ma|', the old one keeps ('ma|', 'm|').
        CasPartage{"DeuxCaracteresApresLeChemin", "_______", "m|", "mab", 1, 2, "(_______,mab|](ma|,m|]",
                   "(mab|,ma|]", "| 2"},
        // A split string of 7 characters is stored cut, without its '|'.
        CasPartage{"SeptCaracteres", "_______", "|||||||", "abcdefc", 0, 1,
                   "(_______,abcdefc](abcdef|,abcde|](abcde|,abcd|](abcd|,abc|](abc|,ab|](ab|,a|](a|,|]",
                   "(abcdefc,abcdef|]", "| 1"}),
    [](const ::testing::TestParamInfo<CasPartage>& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- whole split

// The insertion sequence on a full server: five keys, split string, shared
// keys, the old server's trie, both servers' intervals.
struct CasSequenceEclatement {
  const char* nom;
  const char* arbre;  // the full server's trie and its interval 1
  const char* inf;
  const char* sup;
  std::vector<std::string> Case;
  const char* cle;  // the new key
  const char* C;
  int nouveau;
  int P;
  const char* caseAncien;
  const char* arbreAncien;
  const char* intervallesAncien;
  const char* caseNeuf;
  const char* arbreNeuf;
  const char* intervallesNeuf;
};

class SequenceEclatementTest : public ::testing::TestWithParam<CasSequenceEclatement> {};

TEST_P(SequenceEclatementTest, LesDeuxServeursApresLEclatement) {
  const CasSequenceEclatement& c = GetParam();
  DossierTemporaire d;
  PreparerServeur(c.arbre, c.inf, c.sup);
  RemplirCase(Etat.Bloc, c.Case);
  std::string Milieu, C;
  OrdonnerCinq(c.cle, Milieu, C);
  ASSERT_EQ(C, c.C);
  RepartirCles(C);
  int P = -1;
  EclaterServeur(c.cle, C, c.nouveau, P);
  EXPECT_EQ(P, c.P);
  PartagerIntervalles(C, P, c.nouveau);
  EXPECT_EQ(TexteCase(Etat.Bloc), c.caseAncien);
  EXPECT_EQ(TexteArbre(Etat.Bloc.Arbre), c.arbreAncien);
  EXPECT_EQ(TexteIntervalles(Etat.Bloc), c.intervallesAncien);
  EXPECT_EQ(TexteCase(Etat.Bloc2), c.caseNeuf);
  EXPECT_EQ(TexteArbre(Etat.Bloc2.Arbre), c.arbreNeuf);
  EXPECT_EQ(TexteIntervalles(Etat.Bloc2), c.intervallesNeuf);
  // Every bucket key lies in interval 1 of its server.
  for (const TBloc* B : {&Etat.Bloc, &Etat.Bloc2})
    for (int i = 1; i <= B->NbCles; ++i)
      EXPECT_TRUE(DansIntervalle(B->intervalle[1], B->Cles[i].Texte())) << B->Cles[i].Texte();
}

INSTANTIATE_TEST_SUITE_P(
    Exemples, SequenceEclatementTest,
    ::testing::Values(
        CasSequenceEclatement{"PremierEclatementDuServeur0", "| 0", BorneBasse, BorneHaute,
                              {"aaur", "aygr", "bcd", "bxy"}, "ayyihi", "a", 1, 0,
                              "aaur aygr ayyihi", "a 0 | 1", "(_______,a|]", "bcd bxy", "| 1", "(a|,|||||||]"},
        // A split string of 7 characters: stored cut (7 characters, no '|')
        // in the intervals of both servers.
        CasSequenceEclatement{"ChaineDeSeptCaracteresCoupeeDansLesIntervalles", "| 0", BorneBasse, BorneHaute,
                              {"abcdefa", "abcdefb", "abcdefd", "abcdefe"}, "abcdefc", "abcdefc", 1, 0,
                              "abcdefa abcdefb abcdefc", "a b c d e f c 0 1 Nil Nil Nil Nil Nil | Nil",
                              "(_______,abcdefc](abcdef|,abcde|](abcde|,abcd|](abcd|,abc|](abc|,ab|](ab|,a|](a|,|]",
                              "abcdefd abcdefe", "| 1", "(abcdefc,abcdef|]"},
        // A former 7-character split string, stored cut, as the old upper
        // bound T: the digit V[7] lies past the end of V ('abcdef') and is
        // taken from T. Bas equals Haut: no extra interval.
        CasSequenceEclatement{"BorneCoupeeCommeT", "| 2", "abcdefb", "abcdefg",
                              {"abcdefc", "abcdefd", "abcdeff", "abcdefg"}, "abcdefe", "abcdefe", 5, 0,
                              "abcdefc abcdefd abcdefe", "a b c d e f e 2 g 5 Nil Nil Nil Nil Nil Nil | Nil",
                              "(abcdefb,abcdefe]", "abcdeff abcdefg", "| 5", "(abcdefe,abcdefg]"}),
    [](const ::testing::TestParamInfo<CasSequenceEclatement>& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- fatal stops

TEST(ArretsFatals, DebordementDeLaTableDesNoeuds) {
  struct Cas {
    const char* arbre;
    const char* inf;
    const char* sup;
    const char* C;
    int n;  // NbNoeuds given to the old trie
    bool arret;
  } cas[] = {
      {"| 0", "_______", "|||||||", "m", 1998, false},  // simple case: 2000 is allowed
      {"| 0", "_______", "|||||||", "m", 1999, true},
      {"| 1", "m|", "|||||||", "nm", 1996, false},  // other case, 4 more nodes
      {"| 1", "m|", "|||||||", "nm", 1997, true},
      {"| 8", "nmn_|", "nmnn_|", "nmnm", 1990, false},  // other case with D 1, 10 more nodes
      {"| 8", "nmn_|", "nmnn_|", "nmnm", 1991, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.C) + " " + std::to_string(c.n));
    DossierTemporaire d;
    OuvrirTrace();
    std::vector<std::string> messages;
    Etat.Signaler = [&messages](const std::string& m) { messages.push_back(m); };
    PreparerServeur(c.arbre, c.inf, c.sup);
    Etat.Bloc.Arbre.NbNoeuds = c.n;
    int P = -1;
    if (!c.arret) {
      EclaterServeur("nmnma", c.C, 9, P);
      EXPECT_TRUE(messages.empty());
      EXPECT_TRUE(Etat.FichierTrace.Ouvert());
      continue;
    }
    try {
      EclaterServeur("nmnma", c.C, 9, P);
      ADD_FAILURE() << "pas d'arrêt";
    } catch (const ArretFatal& e) {
      EXPECT_EQ(e.TexteBoite, "Débordement table des noeuds");
    }
    EXPECT_EQ(messages, std::vector<std::string>{"débordement de la table des noeuds"});
    EXPECT_FALSE(Etat.FichierTrace.Ouvert());
    EXPECT_TRUE(LireLignes(CheminDe(NomTraceExecution)).empty());
  }
}

TEST(ArretsFatals, DebordementSansCrochetNiTrace) {
  // Without a hook and without an open trace file the stop still happens.
  DossierTemporaire d;
  PreparerServeur("| 0", "_______", "|||||||");
  Etat.Bloc.Arbre.NbNoeuds = 1999;
  int P = -1;
  EXPECT_THROW(EclaterServeur("abc", "m", 1, P), ArretFatal);
}

TEST(ArretsFatals, DebordementAvecTraceGardeLesLignesEcrites) {
  DossierTemporaire d;
  OuvrirTrace();
  Etat.Reglages.Trace = true;
  PreparerServeur("| 0", "_______", "|||||||");
  Etat.Bloc.Arbre.NbNoeuds = 1999;
  int P = -1;
  EXPECT_THROW(EclaterServeur("abc", "m", 1, P), ArretFatal);
  EXPECT_FALSE(Etat.FichierTrace.Ouvert());
  const std::vector<std::string> attendu = {"/ / / / / Eclatement du serveur", "Application de QXV sur le serveur",
                                            "Ind_d=1Ind_m=2"};
  EXPECT_EQ(LireLignes(CheminDe(NomTraceExecution)), attendu);
}

TEST(ArretsFatals, MaxIntervallesDepasse) {
  DossierTemporaire d;
  OuvrirTrace();
  Etat.FichierTrace.Ligne("avant");
  std::vector<std::string> messages;
  Etat.Signaler = [&messages](const std::string& m) { messages.push_back(m); };
  PreparerServeur("| 1", "m|", "|||||||");
  Etat.Bloc.NbIntervalles = MaxIntervalles;  // 'nm' adds one more
  try {
    PartagerIntervalles("nm", 0, 3);
    ADD_FAILURE() << "pas d'arrêt";
  } catch (const ArretFatal& e) {
    EXPECT_EQ(e.TexteBoite, "max d'intervalles dépassé!!!");
  }
  EXPECT_TRUE(messages.empty());  // this stop has no hook message
  EXPECT_FALSE(Etat.FichierTrace.Ouvert());
  const std::vector<std::string> lignes = LireLignes(CheminDe(NomTraceExecution));
  const std::vector<std::string> attendu = {"avant", VersCp1252("!!!! max d'intervalles par serveur dépassé!!!! ")};
  EXPECT_EQ(lignes, attendu);
  EXPECT_EQ(lignes[1], "!!!! max d'intervalles par serveur d\xE9pass\xE9!!!! ");
}

TEST(ArretsFatals, MaxIntervallesTraceMemeSansLeCommutateur) {
  DossierTemporaire d;
  OuvrirTrace();
  Etat.Reglages.Trace = false;
  PreparerServeur("| 0", "_______", "|||||||");
  Etat.Bloc.NbIntervalles = 5;  // a 7-character C adds 6 intervals
  EXPECT_THROW(PartagerIntervalles("abcdefc", 0, 1), ArretFatal);
  EXPECT_EQ(LireLignes(CheminDe(NomTraceExecution)),
            std::vector<std::string>{VersCp1252("!!!! max d'intervalles par serveur dépassé!!!! ")});
}

TEST(ArretsFatals, DixIntervallesSontPermis) {
  DossierTemporaire d;
  PreparerServeur("| 1", "m|", "|||||||");
  Etat.Bloc.NbIntervalles = MaxIntervalles - 1;
  PartagerIntervalles("nm", 0, 3);
  EXPECT_EQ(Etat.Bloc.NbIntervalles, MaxIntervalles);
  EXPECT_EQ(Etat.Bloc.intervalle[MaxIntervalles].inf.Chaine(), "n|");
  EXPECT_EQ(Etat.Bloc.intervalle[MaxIntervalles].sup.Chaine(), "|");
}
