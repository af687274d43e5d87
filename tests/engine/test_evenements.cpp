// SPDX-License-Identifier: GPL-3.0-or-later
// The events of the addressing, the insertion and the split, on the worked
// examples: kind and main fields, in order.
#include <gtest/gtest.h>

#include "engine/erreurs.h"
#include "engine/evenements.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/noms_fichiers.h"
#include "engine/parcours.h"
#include "outils_evenements.h"
#include "tests_commun.h"

using namespace balsorine;
using balsorine::test::ArbreDe;
using balsorine::test::BlocDe;
using balsorine::test::Resumes;
using Lignes = std::vector<std::string>;

namespace {

struct CasEvenements {
  const char* nom;
  std::vector<TBloc> serveurs;
  const char* image;  // client 2's image
  const char* cle;
  TRun run;
  Lignes attendus;
};

TBloc S0() { return BlocDe({"abc", "def", "ghi"}, {{"_______", "m|"}}, "m 0 | 1"); }
TBloc S1() { return BlocDe({"pqr", "tuv"}, {{"m|", "|||||||"}}, "| 1"); }
TBloc Muet(const char* arbre) { return BlocDe({}, {}, arbre); }

const CasEvenements Table[] = {
    // The client with the initial image learns server 1 from server 0.
    {"AlgorithmeAPuisServeurUn", {S0(), S1()}, "| 0", "t", TRun::Execution,
     {"image 0 ||", "aller 0 non (_______,m|]", "algo_a 0 oui 4 2>4", "image 1 ||", "aller 1 oui (m|,|||||||]",
      "insertion 1 non"}},
    // Server 2 split once on 'f' (C0 'm' absent from its trie): its next
    // subtree's first leaf, server 4, is the next server.
    {"AlgorithmeAFondAbsent",
     {Muet("| 0"), BlocDe({"zzz"}, {{"m|", "|||||||"}}, "| 1"), BlocDe({"abc"}, {{"_______", "f|"}}, "f 2 | 4"),
      Muet("| 3"), BlocDe({"ghi"}, {{"f|", "m|"}}, "| 4")},
     "m 2 | 1", "kkk", TRun::Execution,
     {"image 2 m|", "aller 2 non (_______,f|]", "algo_a 2 oui 2 4>6", "image 4 m|", "aller 4 oui (f|,m|]",
      "insertion 4 non"}},
    // Server 2 has never split: impasse, multicast, Algorithm B on 'r|'.
    {"ImpasseEtAlgorithmeB",
     {BlocDe({"abc"}, {{"_______", "m|"}}, "m 0 r 1 | 2"), BlocDe({"nop"}, {{"m|", "r|"}}, "| 1"),
      BlocDe({"stu"}, {{"r|", "|||||||"}}, "| 2")},
     "m 0 | 2", "n", TRun::Execution,
     {"image 2 ||", "aller 2 non (r|,|||||||]", "impasse 2", "multicast impasse 1 #1 (m|,r|] f0", "algo_b 1 r 2 4>6",
      "insertion 1 non"}},
    // A Nil leaf: the multicast finds the bucket and the leaf learns it.
    {"FeuilleNilCleDejaLa", {S0(), S1()}, "m Nil | 1", "abc", TRun::Execution,
     {"image -1 m|", "nil 2", "multicast nil 0 #1 (_______,m|] f2", "insertion 0 oui"}},
    {"FeuilleNilRecherche", {S0(), S1()}, "m Nil | 1", "abc", TRun::Recherche,
     {"image -1 m|", "nil 2", "multicast nil 0 #1 (_______,m|] f2", "recherche 0 oui"}},
    // Server 1 keeps ('n|', '|'] as a further interval: a new server.
    {"NouveauServeurPourUnIntervalleGarde",
     {BlocDe({"abc"}, {{"_______", "m|"}}, "m 0 | 1"),
      BlocDe({"mmm"}, {{"m|", "nm|"}, {"n|", "|"}}, "n m 1 2 | Nil"), BlocDe({"nn"}, {{"nm|", "n|"}}, "| 2")},
     "m 0 n m 1 2 | Nil", "zz", TRun::Execution,
     {"image -1 ||", "nil 8", "multicast nil 1 #2 (n|,|] f0", "nouveau_serveur 1>3 (n|,|]", "insertion 3 non"}},
    // The first split of server 0, on 'g'.
    {"PremierEclatement", {BlocDe({"abc", "def", "ghi", "pqr"}, {{"_______", "|||||||"}}, "| 0")}, "| 0", "xy",
     TRun::Execution,
     {"image 0 ||", "aller 0 oui (_______,|||||||]", "eclatement 0>1 g (_______,g|] (g|,|||||||] pqr,xy +",
      "insertion 1 non"}},
    // A split on 'nm': server 1 keeps ('n|', '|'] below its former bound.
    {"EclatementAvecIntervalleGarde",
     {BlocDe({"abc"}, {{"_______", "m|"}}, "m 0 | 1"),
      BlocDe({"nma", "nmb", "nmc", "nzz"}, {{"m|", "|||||||"}}, "| 1")},
     "m 0 | 1", "nmd", TRun::Execution,
     {"image 1 ||", "aller 1 oui (m|,|||||||]", "eclatement 1>2 nm (m|,nm|] (nm|,n|] nzz +(n|,|]",
      "insertion 1 non"}},
};

class Evenements : public ::testing::TestWithParam<CasEvenements> {
 protected:
  test::DossierTemporaire d;
};

TEST_P(Evenements, SuiteDesEvenements) {
  const CasEvenements& c = GetParam();
  Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  CreerFichierBlocs();
  int s = 0;
  for (const TBloc& B : c.serveurs) EcrireBloc(s++, B);
  Etat.DernierServeur = s - 1;
  for (int k = 1; k <= 5; ++k) ImageInitiale(Etat.Clients[k]);
  Etat.Clients[2] = ArbreDe(c.image);

  TEnregistreur r;
  TEcouteurTemporaire ecoute(&r);
  DebutRunEvenements(c.run);
  for (int i = 0; i < 7; ++i) LigneEvenements();
  InsererCle(2, c.cle);
  EXPECT_EQ(Resumes(r.Evenements), c.attendus);
  for (const TEvenement& e : r.Evenements) {
    EXPECT_EQ(e.Run, c.run);
    EXPECT_EQ(e.Ligne, 7);
    EXPECT_EQ(e.Client, 2);
    EXPECT_EQ(e.Cle, c.cle);
  }
  // The counters move with their events.
  EXPECT_EQ(r.Nombre(TTypeEvenement::Multicast), Etat.Compteurs.NbMulticast);
  EXPECT_EQ(r.Nombre(TTypeEvenement::Impasse), Etat.Compteurs.NbImpasses);
  EXPECT_EQ(r.Nombre(TTypeEvenement::Nil), Etat.Compteurs.NbNils);
  EXPECT_EQ(r.Nombre(TTypeEvenement::AlgoA), Etat.Compteurs.NbAlgoA);
  EXPECT_EQ(r.Nombre(TTypeEvenement::AlgoB), Etat.Compteurs.NbAlgoB);
  EXPECT_EQ(r.Nombre(TTypeEvenement::Aller) + (Etat.Compteurs.NbMulticast > 0 ? 1 : 0), Etat.Compteurs.NbLectures);
  EXPECT_EQ(r.Croissance.size(), static_cast<size_t>(r.Nombre(TTypeEvenement::Eclatement) +
                                                     r.Nombre(TTypeEvenement::NouveauServeur)));
}

INSTANTIATE_TEST_SUITE_P(Exemples, Evenements, ::testing::ValuesIn(Table),
                         [](const ::testing::TestParamInfo<CasEvenements>& i) { return std::string(i.param.nom); });

// The growth step of a split keeps what a replay of the partition needs.
TEST(EvenementsCroissance, EtapeDUnEclatement) {
  test::DossierTemporaire d;
  Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  CreerFichierBlocs();
  EcrireBloc(0, BlocDe({"abc"}, {{"_______", "m|"}}, "m 0 | 1"));
  EcrireBloc(1, BlocDe({"nma", "nmb", "nmc", "nzz"}, {{"m|", "|||||||"}}, "| 1"));
  Etat.DernierServeur = 1;
  Etat.Clients[1] = ArbreDe("m 0 | 1");
  TEnregistreur r;
  r.SeulementCroissance = true;
  TEcouteurTemporaire ecoute(&r);
  DebutRunEvenements(TRun::Execution);
  LigneEvenements();
  LigneEvenements();
  InsererCle(1, "nmd");
  EXPECT_TRUE(r.Evenements.empty());
  ASSERT_EQ(r.Croissance.size(), 1u);
  const TEtapeCroissance& c = r.Croissance[0];
  EXPECT_EQ(c.Ligne, 2);
  EXPECT_TRUE(c.Eclatement);
  EXPECT_EQ(c.Ancien, 1);
  EXPECT_EQ(c.Nouveau, 2);
  EXPECT_EQ(test::Bornes(c.IntervalleAncien), "(m|,nm|]");
  EXPECT_EQ(test::Bornes(c.IntervalleNouveau), "(nm|,n|]");
  ASSERT_EQ(c.IntervallesPartages.size(), 1u);
  EXPECT_EQ(test::Bornes(c.IntervallesPartages[0]), "(n|,|]");
  EXPECT_EQ(r.Nombre(TTypeEvenement::Eclatement), 1);
  // The growth's kinds only reach it: the key's insertion is not built.
  EXPECT_EQ(r.Nombre(TTypeEvenement::Insertion), 0);
}

// A fatal stop reaches the listener with its box text.
TEST(EvenementsArret, PileSaturee) {
  test::DossierTemporaire d;
  TEnregistreur r;
  TEcouteurTemporaire ecoute(&r);
  TPile P;
  InitialiserPile(P);
  EXPECT_THROW(
      for (int i = 0; i <= MaxPile; ++i) Empiler(P, TElementPile{'a', i}), ArretFatal);
  ASSERT_EQ(r.Evenements.size(), 1u);
  EXPECT_EQ(test::Resume(r.Evenements[0]), "arret Pile saturé");
}

// A listener forwards to the next one; a replaced listener is put back.
TEST(EvenementsEcouteur, ChaineEtRetour) {
  test::DossierTemporaire d;
  TEnregistreur fin;
  TEnregistreur debut(&fin);
  {
    TEcouteurTemporaire a(&fin);
    {
      TEcouteurTemporaire b(&debut);
      Emettre(NouvelEvenement(TTypeEvenement::Aller));
    }
    EXPECT_EQ(Etat.Evenements.Ecouteur, &fin);
    Emettre(NouvelEvenement(TTypeEvenement::Nil));
  }
  EXPECT_EQ(Etat.Evenements.Ecouteur, nullptr);
  EXPECT_EQ(Resumes(debut.Evenements), (Lignes{"aller -1 non (,]"}));
  EXPECT_EQ(fin.Evenements.size(), 2u);
  Emettre(NouvelEvenement(TTypeEvenement::Nil));  // no listener: nothing
  EXPECT_EQ(fin.Evenements.size(), 2u);
}

}  // namespace
