// SPDX-License-Identifier: GPL-3.0-or-later
// The three consistency checks.
#include <gtest/gtest.h>

#include "engine/codage.h"
#include "engine/erreurs.h"
#include "engine/fichier_blocs.h"
#include "engine/noms_fichiers.h"
#include "engine/verifications.h"
#include "tests_commun.h"

using namespace balsorine;
using balsorine::test::ArbreDe;

namespace {

// Runs a check on a fresh trace; returns the trace's lines and the box text
// of the stop ("" when the check passed).
std::pair<std::vector<std::string>, std::string> Verifier(const std::function<void()>& verif) {
  test::DossierTemporaire d;
  Etat.FichierTrace.Creer(CheminDe(NomTraceExecution));
  std::string boite;
  try {
    verif();
    Etat.FichierTrace.Fermer();
  } catch (const ArretFatal& e) {
    boite = e.TexteBoite;
    EXPECT_FALSE(Etat.FichierTrace.Ouvert());
  }
  std::vector<std::string> lignes;
  for (auto& l : test::LireLignes(d / NomTraceExecution)) lignes.push_back(DepuisCp1252(l));
  return {lignes, boite};
}

using Lignes = std::vector<std::string>;

TEST(VerifierArbre, ListeLesFeuillesOuArrete) {
  const struct {
    const char* arbre;
    Lignes lignes;
    const char* boite;
  } cas[] = {
      {"| 0", {"Contenu d'un Arbre :||-->0"}, ""},
      {"m 0 | 1", {"Contenu d'un Arbre :m|-->0", "||-->1"}, ""},
      {"m Nil | 12", {"Contenu d'un Arbre :m|-->-1", "||-->12"}, ""},
      // One digit more than leaves.
      {"m a 0 | 1",
       {"Contenu d'un Arbre :ma|-->0", "m||-->1", "ERREUR sur Arbre après remplacement !!! ", " Arbre : ",
        "m a 0 | 1 "},
       "ERREUR sur Arbre après remplacement !!!"},
      // A leaf met with an empty stack: its line is written with "|".
      {"| 0 1", {"Contenu d'un Arbre :||-->0", "|-->1", " Pile vide"}, "Pile vide"},
      // One digit more than the stack holds: the stack's stop, the leaves
      // before it listed.
      {"a 0 b c d e f g h i j k l",
       {"Contenu d'un Arbre :a|-->0", " Pile satur\xC3\xA9" "e"},
       "Pile satur\xC3\xA9"},
      // Digits beyond ASCII: each path is text converted as a whole (two
      // bytes that spell "é" give its one byte), a lone byte as it is.
      {"\xC3 \xA9 0 1 | 2", {"Contenu d'un Arbre :é|-->0", "Ã|-->1", "||-->2"}, ""},
  };
  for (const auto& c : cas) {
    const TArbre T = ArbreDe(c.arbre);
    auto [lignes, boite] = Verifier([&] { VerifierArbre(T, T.NbNoeuds); });
    EXPECT_EQ(lignes, c.lignes) << c.arbre;
    EXPECT_EQ(boite, c.boite) << c.arbre;
  }
}

TEST(VerifierDoubles, PremiereParePaireTrouvee) {
  const struct {
    const char* arbre;
    Lignes lignes;
    const char* boite;
  } cas[] = {
      {"a 0 b 1 | 2", {}, ""},
      {"a 1 b 3 c 3 | 2",
       {"ERREUR sur Arbre : DOUBLES !!!  Serveur : 3", " Arbre : ", "a 1 b 3 c 3 | 2 "},
       "ERREUR sur Arbre : doubles !!!"},
      // Two Nil leaves first end the scan: later doubles are not examined.
      {"a Nil b Nil c 4 d 4 | 2", {}, ""},
      // A Nil pair found after a real pair: the real pair stops the program.
      {"a 5 b 5 c Nil d Nil | 2",
       {"ERREUR sur Arbre : DOUBLES !!!  Serveur : 5", " Arbre : ", "a 5 b 5 c Nil d Nil | 2 "},
       "ERREUR sur Arbre : doubles !!!"},
  };
  for (const auto& c : cas) {
    const TArbre T = ArbreDe(c.arbre);
    auto [lignes, boite] = Verifier([&] { VerifierDoubles(T, T.NbNoeuds); });
    EXPECT_EQ(lignes, c.lignes) << c.arbre;
    EXPECT_EQ(boite, c.boite) << c.arbre;
  }
}

TBloc Serveur(std::initializer_list<const char*> cles, std::initializer_list<std::pair<const char*, const char*>> inter,
              const char* arbre) {
  return test::BlocDe(cles, inter, arbre);
}

TEST(VerifierPartition, ListeLesServeursEnOrdreDeCles) {
  auto [lignes, boite] = Verifier([] {
    CreerFichierBlocs();
    EcrireBloc(0, Serveur({"abc", "def", "ghi"}, {{"_______", "g|"}}, "g 0 | 1"));
    EcrireBloc(1, Serveur({"pqr", "xy"}, {{"g|", "|||||||"}}, "| 1"));
    Etat.DernierServeur = 1;
    Etat.Compteurs.NbClesListees = 0;
    std::string Max;
    VerifierPartition(0, Max);
    EXPECT_EQ(Max, "|||||||");
    EXPECT_EQ(Etat.Compteurs.NbClesListees, 5);
  });
  EXPECT_EQ(boite, "");
  EXPECT_EQ(lignes, (Lignes{"", "Serveur 0    Nombre de clés : 3", "Intervalle( 1) : ", ">_______  ,   <=g|", "abc  ",
                            "def  ", "ghi  ", "", "", "Serveur 1    Nombre de clés : 2", "Intervalle( 1) : ",
                            ">g|  ,   <=|||||||", "pqr  ", "xy  ", ""}));
}

TEST(VerifierPartition, ArreteSurUnePartitionRompue) {
  auto [lignes, boite] = Verifier([] {
    CreerFichierBlocs();
    EcrireBloc(0, Serveur({"abc"}, {{"_______", "g|"}}, "g 0 | 1"));
    EcrireBloc(1, Serveur({"pqr"}, {{"h|", "|||||||"}}, "| 1"));
    Etat.DernierServeur = 1;
    std::string Max;
    VerifierPartition(0, Max);
  });
  EXPECT_EQ(boite, "ERREUR sur partition !!!");
  ASSERT_GE(lignes.size(), 3u);
  EXPECT_EQ(lignes[lignes.size() - 3], "!!!! PROBLEME !!!! ");
  EXPECT_EQ(lignes[lignes.size() - 2], "ERREUR sur PARTITION !!!  Serveur : 1");
  EXPECT_EQ(lignes.back(), " max =g| Bloc.intervalle[1].inf =h|");
}

// Ascending insertions make a chain of servers each split from the one
// before: the walk must follow hundreds of levels without a deep call stack.
TEST(VerifierPartition, ChaineDeCinqCentsServeurs) {
  auto [lignes, boite] = Verifier([] {
    CreerFichierBlocs();
    const int n = 500;
    // Server s covers (b(s), b(s+1)] where b(s) = "a" + s in base 26 padded.
    auto borne = [](int s) {
      std::string b = "a";
      b += static_cast<char>('a' + s / 26);
      b += static_cast<char>('a' + s % 26);
      return b + "|";
    };
    for (int s = 0; s < n; ++s) {
      const std::string inf = s == 0 ? "_______" : borne(s);
      const std::string sup = s == n - 1 ? "|||||||" : borne(s + 1);
      const std::string arbre = s == n - 1 ? "| " + std::to_string(s)
                                           : std::string("a ") + sup[1] + " " + sup[2] + " " + std::to_string(s) +
                                                 " " + std::to_string(s + 1) + " Nil | Nil";
      EcrireBloc(s, Serveur({}, {{inf.c_str(), sup.c_str()}}, arbre.c_str()));
    }
    Etat.DernierServeur = n - 1;
    Etat.Compteurs.NbClesListees = 0;
    std::string Max;
    VerifierPartition(0, Max);
    EXPECT_EQ(Max, "|||||||");
  });
  EXPECT_EQ(boite, "");
  int serveurs = 0;
  for (const auto& l : lignes) serveurs += l.rfind("Serveur ", 0) == 0;
  EXPECT_EQ(serveurs, 500);
}

}  // namespace
