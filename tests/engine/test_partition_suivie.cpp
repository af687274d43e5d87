// SPDX-License-Identifier: GPL-3.0-or-later
// The partition walk keeps what it found at each server from one walk to
// the next: a record rewritten between two walks must be walked as it now
// is, exactly as a walk of a block file written anew with the same records;
// and the listings a walk writes, taken from where the walk before left
// them, are those of its servers in the order it meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/codage.h"
#include "engine/enregistrement.h"
#include "engine/erreurs.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "engine/noms_fichiers.h"
#include "engine/parcours_serveurs.h"
#include "engine/verifications.h"
#include "tests_commun.h"

using namespace balsorine;

namespace {

struct Resultat {
  std::vector<std::string> lignes;
  std::string boite;
  int cles = 0;
  bool operator==(const Resultat&) const = default;
};

// One walk from server 0 into a trace of its own.
Resultat Parcourir(const test::DossierTemporaire& d, TRejeu rejeu = TRejeu::Permis) {
  Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  Resultat r;
  Etat.Compteurs.NbClesListees = 0;
  try {
    std::string Max;
    VerifierPartition(0, Max, rejeu);
    Etat.FichierTrace.Fermer();
  } catch (const ArretFatal& e) {
    r.boite = e.TexteBoite;
  }
  r.cles = Etat.Compteurs.NbClesListees;
  for (auto& l : test::LireLignes(d / NomTraceExecution)) r.lignes.push_back(DepuisCp1252(l));
  return r;
}

// Two servers split on 'g', as after a first split.
void Depart() {
  CreerFichierBlocs();
  EcrireBloc(0, test::BlocDe({"abc", "def", "ghi"}, {{"_______", "g|"}}, "g 0 | 1"));
  EcrireBloc(1, test::BlocDe({"pqr", "xy"}, {{"g|", "|||||||"}}, "| 1"));
  Etat.DernierServeur = 1;
}

struct Cas {
  const char* nom;
  std::function<void()> changer;  // rewrites records after a first walk
  const char* boite;              // of the second walk
};

const std::vector<Cas>& Table() {
  static const std::vector<Cas> t = {
      {"rien", [] {}, ""},
      {"une clé de plus", [] { EcrireBloc(1, test::BlocDe({"pqr", "xy", "zz"}, {{"g|", "|||||||"}}, "| 1")); }, ""},
      {"une clé de moins", [] { EcrireBloc(0, test::BlocDe({"abc"}, {{"_______", "g|"}}, "g 0 | 1")); }, ""},
      {"un intervalle de plus",
       [] { EcrireBloc(1, test::BlocDe({"pqr"}, {{"g|", "p|"}, {"p|", "|||||||"}}, "p 1 | Nil")); }, ""},
      {"un serveur de plus",
       [] {
         EcrireBloc(1, test::BlocDe({"pqr"}, {{"g|", "r|"}}, "r 1 | 2"));
         EcrireBloc(2, test::BlocDe({"xy"}, {{"r|", "|||||||"}}, "| 2"));
         Etat.DernierServeur = 2;
       },
       ""},
      {"le dernier serveur oublié", [] { EcrireBloc(0, test::BlocDe({"abc"}, {{"_______", "g|"}}, "g 0 | Nil")); }, ""},
      {"une borne qui ne suit plus",
       [] { EcrireBloc(1, test::BlocDe({"pqr"}, {{"h|", "|||||||"}}, "| 1")); }, "ERREUR sur partition !!!"},
      {"une pile saturée",
       [] { EcrireBloc(1, test::BlocDe({"pqr"}, {{"g|", "|||||||"}}, "a b c d e f g h i j k 1")); }, "Pile saturé"},
      {"une pile vide", [] { EcrireBloc(1, test::BlocDe({"pqr"}, {{"g|", "|||||||"}}, "| 1 1")); }, "Pile vide"},
  };
  return t;
}

}  // namespace

TEST(PartitionSuivie, UnEnregistrementRecritEstParcouruTelQuIlEst) {
  for (const Cas& c : Table()) {
    SCOPED_TRACE(c.nom);
    test::DossierTemporaire d;
    Depart();
    const Resultat premier = Parcourir(d);
    ASSERT_EQ(premier.boite, "");
    c.changer();
    const Resultat second = Parcourir(d);
    EXPECT_EQ(second.boite, c.boite);

    // The same records in a block file written anew.
    std::vector<TBloc> blocs(static_cast<size_t>(Etat.DernierServeur) + 1);
    for (int s = 0; s <= Etat.DernierServeur; ++s) LireBloc(s, blocs[static_cast<size_t>(s)]);
    const int dernier = Etat.DernierServeur;
    CreerFichierBlocs();
    for (int s = 0; s <= dernier; ++s) EcrireBloc(s, blocs[static_cast<size_t>(s)]);
    Etat.DernierServeur = dernier;
    EXPECT_EQ(second, Parcourir(d));
  }
}

namespace {

// Three servers in a chain, 0 naming 1 and 1 naming 2: a second walk takes
// whole the subtree of every server that did not change (1 and 2 when only
// 0 changes, 2 when 1 does).
void DepartEnChaine() {
  CreerFichierBlocs();
  EcrireBloc(0, test::BlocDe({"abc", "def"}, {{"_______", "g|"}}, "g 0 | 1"));
  EcrireBloc(1, test::BlocDe({"hij", "klm"}, {{"g|", "m|"}}, "m 1 | 2"));
  EcrireBloc(2, test::BlocDe({"pqr", "xy"}, {{"m|", "|||||||"}}, "| 2"));
  Etat.DernierServeur = 2;
}

struct CasChaine : Cas {
  // Servers the second walk takes whole from the first: before the plain
  // walk takes over, where the walk stops.
  uint64_t reprises = 0;
};

const std::vector<CasChaine>& TableEnChaine() {
  static const std::vector<CasChaine> t = {
      {{"rien", [] {}, ""}, 3},
      {{"le premier change", [] { EcrireBloc(0, test::BlocDe({"abc"}, {{"_______", "g|"}}, "g 0 | 1")); }, ""}, 2},
      {{"celui du milieu change", [] { EcrireBloc(1, test::BlocDe({"hij"}, {{"g|", "m|"}}, "m 1 | 2")); }, ""}, 1},
      {{"le dernier change", [] { EcrireBloc(2, test::BlocDe({"xy"}, {{"m|", "|||||||"}}, "| 2")); }, ""}, 0},
      // Server 2 met before 1, then again within 1's subtree; then met
      // after 1's subtree, through a Nil leaf that brings the bound back.
      {{"le premier nomme le dernier",
        [] { EcrireBloc(0, test::BlocDe({"abc"}, {{"_______", "g|"}, {"h|", "m|"}}, "m Nil n 2 g Nil | 1")); },
        "ERREUR sur partition !!!"},
       1},
      {{"le dernier nommé deux fois",
        [] { EcrireBloc(0, test::BlocDe({"abc"}, {{"_______", "g|"}, {"h|", "m|"}}, "g 0 | 1 m Nil n 2")); },
        "ERREUR sur partition !!!"},
       2},
      {{"une boucle vers le premier", [] { EcrireBloc(2, test::BlocDe({"xy"}, {{"m|", "|||||||"}}, "a 0 | 2")); },
        "ERREUR sur partition !!!"}},
      {{"une borne qui ne suit plus", [] { EcrireBloc(1, test::BlocDe({"hij"}, {{"h|", "m|"}}, "m 1 | 2")); },
        "ERREUR sur partition !!!"}},
      {{"une pile vide au milieu", [] { EcrireBloc(1, test::BlocDe({"hij"}, {{"g|", "m|"}}, "| 1 2")); }, "Pile vide"}, 1},
  };
  return t;
}

}  // namespace

TEST(PartitionSuivie, UnParcoursRejoueEcritCeQueEcritLeParcoursSimple) {
  for (const CasChaine& c : TableEnChaine()) {
    SCOPED_TRACE(c.nom);
    test::DossierTemporaire d;
    DepartEnChaine();
    ASSERT_EQ(Parcourir(d).boite, "");
    c.changer();
    const uint64_t reprisesAvant = Etat.RejeuPartition.entreesReprises;
    const Resultat rejoue = Parcourir(d);
    EXPECT_EQ(rejoue.boite, c.boite);
    EXPECT_EQ(Etat.RejeuPartition.entreesReprises - reprisesAvant, c.reprises);
    const Resultat simple = Parcourir(d, TRejeu::Interdit);
    EXPECT_EQ(rejoue, simple);
    // The replay's failures leave the kept walk as it was: a walk after one
    // finds the same.
    EXPECT_EQ(Parcourir(d), simple);
  }
}

// A record damaged on the disk while its copy was dropped, between two
// walks: the walk stops at it with the read's error, after the listings of
// the servers met before it, whether it replays the walk before or not.
TEST(PartitionSuivie, UnEnregistrementEndommageArreteLeParcoursRejoueCommeLeSimple) {
  std::vector<std::vector<std::string>> traces;
  std::vector<std::string> erreurs;
  for (const TRejeu rejeu : {TRejeu::Permis, TRejeu::Interdit}) {
    test::DossierTemporaire d;
    DepartEnChaine();
    ASSERT_EQ(Parcourir(d, rejeu).boite, "");
    OuvrirSessionBlocs();
    {
      std::fstream f(d / NomFichierBlocs, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(2 * disque::TailleBloc + disque::OffsetNbCles));
      f.write("\x7f\x7f\x7f\x7f", 4);
    }
    Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
    std::string Max;
    const ErreurES e = test::ErreurESDe([&] { VerifierPartition(0, Max, rejeu); });
    EXPECT_EQ(e.Cause, CauseEndommage);
    erreurs.push_back(e.what());
    Etat.FichierTrace.Fermer();
    traces.push_back(test::LireLignes(d / NomTraceExecution));
  }
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(erreurs[0], erreurs[1]);
  EXPECT_EQ(std::count(traces[0].begin(), traces[0].end(), "Serveur 1    Nombre de cl\xE9s : 2"), 1);
}

namespace {

// Each server's listing appended as the walk meets it, from server 0.
struct ListagePasAPas : TVisiteServeurs {
  std::string octets;
  bool Serveur(int, const TServeurParcouru& m) override {
    octets += m.liste;
    return true;
  }
  void NilBorne(std::string_view) override {}
};

std::string ListagesUnParUn() {
  ListagePasAPas v;
  v.octets = ServeurParcouru(0).liste;
  ParcourirServeurs(0, v);
  return v.octets;
}

}  // namespace

TEST(PartitionSuivie, ChaqueParcoursEcritLesListagesDeSesServeursDansLOrdre) {
  // Keys inserted between two walks: one (a few servers change, the rest
  // is taken whole from the walk before), tens or hundreds (many change,
  // and the kept listings are gathered anew).
  struct CasOrdre {
    const char* nom;
    bool croissant;
  };
  const std::vector<int> lots = {1, 1, 2, 1, 40, 1, 3, 250, 1, 1, 90, 5, 1, 400, 1, 2};
  for (const CasOrdre& c : {CasOrdre{"aléatoire", false}, CasOrdre{"croissant", true}}) {
    SCOPED_TRACE(c.nom);
    test::DossierTemporaire d;
    for (int k = 1; k <= 4; ++k) ImageInitiale(Etat.Clients[k]);
    CreerFichierBlocs();
    std::mt19937 g(7);
    std::vector<std::string> cles;
    for (int i = 0; i < 1000; ++i) {
      std::string cle(3 + g() % 5, 'a');
      for (char& x : cle) x = static_cast<char>('a' + g() % 26);
      cles.push_back(cle);
    }
    if (c.croissant) std::sort(cles.begin(), cles.end());
    size_t suivante = 0;
    for (const int lot : lots) {
      for (int i = 0; i < lot && suivante < cles.size(); ++i, ++suivante)
        InsererCle(1 + static_cast<int>(suivante % 4), cles[suivante]);
      Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
      std::string Max;
      VerifierPartition(0, Max);
      Etat.FichierTrace.Fermer();
      ASSERT_EQ(test::LireOctets(d / NomTraceExecution), ListagesUnParUn()) << "after " << suivante << " keys";
    }
    EXPECT_GT(Etat.DernierServeur, 100);
  }
}

// A server's listing, byte for byte: the counts at their widest, and a
// bound from a damaged record that is not ASCII, converted as a text file
// converts what it is given.
TEST(PartitionSuivie, ListageDUnServeurOctetParOctet) {
  TBloc B;
  B.NbCles = CapaciteCase;
  const char* cles[] = {"abcdefg", "abd", "b", "zzzzzzz"};
  for (int k = 1; k <= CapaciteCase; ++k) B.Cles[k].Affecter(cles[k - 1]);
  B.NbIntervalles = MaxIntervalles;
  for (int k = 1; k <= MaxIntervalles; ++k) {
    B.intervalle[k].inf.Affecter("_______");
    B.intervalle[k].sup.Affecter("|||||||");
  }
  B.intervalle[2].sup.Affecter("\xC3\xA9t\xE9");  // "é" in UTF-8, then a lone byte
  std::string liste = "avant";
  ListeServeur(liste, 1234567, B);
  std::string attendu = "avant\r\nServeur 1234567    Nombre de cl\xE9s : 4\r\nIntervalle(10) : \r\n";
  for (int k = 1; k <= MaxIntervalles; ++k)
    attendu += k == 2 ? ">_______  ,   <=\xE9t\xE9\r\n" : ">_______  ,   <=|||||||\r\n";
  for (const char* c : cles) attendu += std::string(c) + "  \r\n";
  attendu += "\r\n";
  EXPECT_EQ(liste, attendu);

  std::string entete;
  B.NbIntervalles = 1;
  EnteteServeur(entete, 0, B);
  EXPECT_EQ(entete, "\r\nServeur 0    Nombre de cl\xE9s : 4\r\nIntervalle( 1) : \r\n>_______  ,   <=|||||||\r\n");
}
