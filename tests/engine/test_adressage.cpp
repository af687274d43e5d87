// SPDX-License-Identifier: GPL-3.0-or-later
// Client addressing and key insertion: the worked example, the counting of
// block accesses, the Nil and impasse courses, and the Nil-range server.
#include <gtest/gtest.h>

#include "engine/adressage.h"
#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/fichier_blocs.h"
#include "engine/insertion.h"
#include "tests_commun.h"
#include "engine/noms_fichiers.h"

using namespace balsorine;
using balsorine::test::ArbreDe;
using balsorine::test::TexteArbre;

namespace {

TBloc Serveur(std::initializer_list<const char*> cles, std::initializer_list<std::pair<const char*, const char*>> inter,
              const char* arbre) {
  return test::BlocDe(cles, inter, arbre);
}

// A file of servers 0..n-1 and open trace and notes files.
class Adressage : public ::testing::Test {
 protected:
  void SetUp() override {
    Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
    Etat.FichierNotes.Creer(CheminDe(NomNotes));
    CreerFichierBlocs();
    for (int c = 1; c <= 5; ++c) ImageInitiale(Etat.Clients[c]);
  }
  void Serveurs(std::initializer_list<TBloc> blocs) {
    int s = 0;
    for (const TBloc& B : blocs) EcrireBloc(s++, B);
    Etat.DernierServeur = s - 1;
  }
  std::vector<std::string> Trace() {
    Etat.FichierTrace.Fermer();
    std::vector<std::string> l;
    for (auto& x : test::LireLignes(d / NomTraceExecution)) l.push_back(DepuisCp1252(x));
    return l;
  }
  test::DossierTemporaire d;
};

// Server 0 has split once on 'm'.
TBloc Serveur0() { return Serveur({"abc", "def", "ghi"}, {{"_______", "m|"}}, "m 0 | 1"); }
TBloc Serveur1() { return Serveur({"pqr", "tuv"}, {{"m|", "|||||||"}}, "| 1"); }

TEST_F(Adressage, ExempleDuClientQuiApprendLeServeurUn) {
  Serveurs({Serveur0(), Serveur1()});
  int IndD, IndM, S, NumI;
  std::string Inf;
  AppliquerClient(1, "t", IndD, IndM, S, NumI, Inf);
  EXPECT_EQ(S, 1);
  EXPECT_EQ(NumI, 1);
  EXPECT_EQ(IndM, 4);
  EXPECT_EQ(TexteArbre(Etat.Clients[1]), "m 0 | 1");
  EXPECT_EQ(Etat.Compteurs.NbLectures, 2);
  EXPECT_EQ(Etat.Compteurs.NbAlgoA, 1);
  EXPECT_EQ(Etat.Compteurs.NbTransformations, 1);
  EXPECT_EQ(Etat.Compteurs.NbMulticast, 0);
  EXPECT_EQ(Etat.Bloc.intervalle[1].inf.Texte(), "m|");
  // With the trace off, only the lines written whatever the switch.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Vérification de la validité de l'arbre",
                                               "Existe-t-il des doubles sur l'arbre transformé ?",
                                               "Vérification de la validité de l'arbre"}));
}

TEST_F(Adressage, ImpasseMulticastEtAlgorithmeB) {
  // Client 'm' 0 '|' 2 addresses 'n': server 2 has never split, so an
  // impasse; the multicast finds 'n' in server 1, whose sup is 'r|'.
  Serveurs({Serveur({"abc"}, {{"_______", "m|"}}, "m 0 r 1 | 2"), Serveur({"nop"}, {{"m|", "r|"}}, "| 1"),
            Serveur({"stu"}, {{"r|", "|||||||"}}, "| 2")});
  Etat.Clients[1] = ArbreDe("m 0 | 2");
  int IndD, IndM, S, NumI;
  std::string Inf;
  AppliquerClient(1, "n", IndD, IndM, S, NumI, Inf);
  EXPECT_EQ(S, 1);
  EXPECT_EQ(NumI, 1);
  EXPECT_EQ(TexteArbre(Etat.Clients[1]), "m 0 r 1 | 2");
  EXPECT_EQ(Etat.Compteurs.NbLectures, 2);  // server 2, then the multicast counted once
  EXPECT_EQ(Etat.Compteurs.NbMulticast, 1);
  EXPECT_EQ(Etat.Compteurs.NbImpasses, 1);
  EXPECT_EQ(Etat.Compteurs.NbAlgoB, 1);
  EXPECT_EQ(Etat.Compteurs.NbAlgoA, 0);
  EXPECT_EQ(Etat.Compteurs.NbNoeudsTransferes, 2);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Résultat du multicasting :1", "Vérification de la validité de l'arbre",
                                               "Existe-t-il des doubles sur l'arbre transformé ?"}));
}

TEST_F(Adressage, FeuilleNilAuPremierParcours) {
  Serveurs({Serveur0(), Serveur1()});
  Etat.Clients[2] = ArbreDe("m Nil | 1");
  Etat.Compteurs.NbNils = Etat.Compteurs.NbMulticast = Etat.Compteurs.NbLectures = 0;
  int IndD, IndM, S, NumI;
  std::string Inf;
  AppliquerClient(2, "abc", IndD, IndM, S, NumI, Inf);
  EXPECT_EQ(Etat.Compteurs.NbNils, 1);
  EXPECT_EQ(Etat.Compteurs.NbMulticast, 1);
  EXPECT_EQ(Etat.Compteurs.NbLectures, 1);
  EXPECT_EQ(Etat.Compteurs.NbAlgoA + Etat.Compteurs.NbAlgoB, 0);
  EXPECT_EQ(S, 0);
  EXPECT_EQ(TexteArbre(Etat.Clients[2]), "m 0 | 1");  // the leaf learns its server
}

// One read and one write for a plain insertion; two writes for a split.
TEST_F(Adressage, ComptageDesAcces) {
  Serveurs({Serveur({}, {{"_______", "|||||||"}}, "| 0")});
  const char* cles[] = {"abc", "def", "ghi", "pqr"};
  for (const char* c : cles) {
    Etat.Compteurs.NbLectures = Etat.Compteurs.NbEcritures = 0;
    InsererCle(1, c);
    EXPECT_EQ(Etat.Compteurs.NbLectures, 1) << c;
    EXPECT_EQ(Etat.Compteurs.NbEcritures, 1) << c;
  }
  Etat.Compteurs.NbLectures = Etat.Compteurs.NbEcritures = 0;
  InsererCle(1, "xy");
  EXPECT_EQ(Etat.Compteurs.NbLectures, 1);
  EXPECT_EQ(Etat.Compteurs.NbEcritures, 2);
  EXPECT_EQ(Etat.DernierServeur, 1);
  EXPECT_EQ(std::filesystem::file_size(d / NomFichierBlocs), 2u * 16204u);
  EXPECT_EQ(TexteArbre(Etat.Clients[1]), "| 0");  // a split does not change the image

  // A present key is only reported, even with the trace off.
  Etat.Compteurs.NbLectures = Etat.Compteurs.NbEcritures = 0;
  InsererCle(3, "abc");
  EXPECT_EQ(Etat.Compteurs.NbClesExistantes, 1);
  EXPECT_EQ(Etat.Compteurs.NbEcritures, 0);
  const auto t = Trace();
  EXPECT_EQ(t.back(), "La cle abc existe dans le serveur 0");
}

TEST_F(Adressage, CleDansUnIntervalleSupplementaire) {
  // Server 1 keeps ('n|', '|'] as a further interval (a Nil range of its trie).
  Serveurs({Serveur({"abc"}, {{"_______", "m|"}}, "m 0 | 1"),
            Serveur({"mmm"}, {{"m|", "nm|"}, {"n|", "|"}}, "n m 1 2 | Nil"), Serveur({"nn"}, {{"nm|", "n|"}}, "| 2")});
  Etat.Clients[1] = ArbreDe("m 0 n m 1 2 | Nil");
  Etat.Compteurs.NbLectures = Etat.Compteurs.NbEcritures = 0;
  InsererCle(1, "zz");
  EXPECT_EQ(Etat.DernierServeur, 3);
  EXPECT_EQ(Etat.Compteurs.NbEcritures, 2);
  TBloc B;
  LireBloc(3, B);
  EXPECT_EQ(B.NbCles, 1);
  EXPECT_EQ(B.Cles[1].Texte(), "zz");
  EXPECT_EQ(B.intervalle[1].inf.Texte(), "n|");
  EXPECT_EQ(B.intervalle[1].sup.Texte(), "|");
  EXPECT_EQ(TexteArbre(B.Arbre), "| 3");
  LireBloc(1, B);
  EXPECT_EQ(B.NbIntervalles, 1);
  EXPECT_EQ(TexteArbre(B.Arbre), "n m 1 2 | 3");
  EXPECT_EQ(TexteArbre(Etat.Clients[1]), "m 0 n m 1 2 | 3");
}

// Servers 1 and 2 each send the key to the other, and Algorithm A keeps
// changing the image between them: after 2 x (DernierServeur + 1) + 8
// passes of Algorithm A the next pass makes an impasse, whose multicast
// finds the server that holds the key's range.
TEST_F(Adressage, AllerRetourEntreDeuxServeursBorneParUneImpasse) {
  struct Cas {
    std::vector<TBloc> apres;  // the servers from 3 on; 3 holds 't'
    int passes;
  } cas[] = {
      {{Serveur({}, {{"s|", "|||||||"}}, "| 3")}, 2 * 4 + 8},
      {{Serveur({}, {{"s|", "v|"}}, "| 3"), Serveur({}, {{"v|", "x|"}}, "| 4"), Serveur({}, {{"x|", "|||||||"}}, "| 5")},
       2 * 6 + 8},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.passes);
    CreerFichierBlocs();
    EcrireBloc(0, Serveur({}, {{"_______", "g|"}}, "| 0"));
    EcrireBloc(1, Serveur({}, {{"g|", "m|"}}, "g 0 | 2"));
    EcrireBloc(2, Serveur({}, {{"m|", "s|"}}, "g 0 | 1"));
    int s = 3;
    for (const TBloc& B : c.apres) EcrireBloc(s++, B);
    Etat.DernierServeur = s - 1;
    Etat.Clients[1] = ArbreDe("| 1");
    Etat.Compteurs.NbAlgoA = Etat.Compteurs.NbImpasses = Etat.Compteurs.NbMulticast = Etat.Compteurs.NbAlgoB =
        Etat.Compteurs.NbLectures = 0;
    int IndD, IndM, S, NumI;
    std::string Inf;
    AppliquerClient(1, "t", IndD, IndM, S, NumI, Inf);
    EXPECT_EQ(Etat.Compteurs.NbAlgoA, c.passes);
    EXPECT_EQ(Etat.Compteurs.NbLectures, 1 + c.passes + 1);  // server 1, one read a pass, the multicast
    EXPECT_EQ(Etat.Compteurs.NbImpasses, 1);
    EXPECT_EQ(Etat.Compteurs.NbMulticast, 1);
    EXPECT_EQ(S, 3);
    EXPECT_EQ(NumI, 1);
    EXPECT_EQ(Etat.Compteurs.NbAlgoB, 1);
  }
}

// A Nil leaf learns the server a multicast finds only when the key lies in
// that server's first interval (its bucket's range): a range the server
// keeps without keys leaves the leaf Nil, so that the next key of that
// range creates its own server.
TEST_F(Adressage, FeuilleNilNApprendQueLePremierIntervalle) {
  Serveurs({Serveur({"abc"}, {{"_______", "m|"}}, "m 0 | 1"),
            Serveur({"mmm"}, {{"m|", "nm|"}, {"n|", "|"}}, "n m 1 2 | Nil"), Serveur({"nn"}, {{"nm|", "n|"}}, "| 2")});
  struct Cas {
    const char* cle;
    int serveur, intervalle;
    const char* image;
  };
  const Cas cas[] = {
      {"zz", 1, 2, "m Nil | Nil"},   // in server 1's further interval: the leaf stays Nil
      {"na", 1, 1, "m Nil | 1"},     // in server 1's bucket range: the leaf learns it
      {"abc", 0, 1, "m 0 | Nil"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cle);
    Etat.Clients[2] = ArbreDe("m Nil | Nil");
    int IndD, IndM, S, NumI;
    std::string Inf;
    AppliquerClient(2, c.cle, IndD, IndM, S, NumI, Inf);
    EXPECT_EQ(S, c.serveur);
    EXPECT_EQ(NumI, c.intervalle);
    EXPECT_EQ(TexteArbre(Etat.Clients[2]), c.image);
  }
}

// Keys that no server can hold are refused before anything changes.
TEST_F(Adressage, ClesHorsDesLettres) {
  Serveurs({Serveur0(), Serveur1()});
  for (const char* c : {"", "ABC", "a_b", "a|", "é", "12"}) {
    EXPECT_THROW(InsererCle(1, c), ErreurCle) << c;
  }
  EXPECT_EQ(Etat.DernierServeur, 1);
  // The range query addresses keys as typed: one below every key meets no
  // server in the multicast.
  int IndD, IndM, S, NumI;
  std::string Inf;
  Etat.Clients[1] = ArbreDe("m Nil | 1");
  EXPECT_THROW(AppliquerClient(1, "A", IndD, IndM, S, NumI, Inf), ErreurCle);
  EXPECT_EQ(TexteArbre(Etat.Clients[1]), "m Nil | 1");
}

}  // namespace
