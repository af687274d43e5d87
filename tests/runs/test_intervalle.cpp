// SPDX-License-Identifier: GPL-3.0-or-later
// The range query: its edge cases on small files built key by key, the
// lower key in a further interval of its server, the faults of a damaged
// file, and the listed keys against the data file of large runs.
#include <gtest/gtest.h>

#include <random>

#include "engine/erreurs.h"
#include "engine/evenements.h"
#include "engine/insertion.h"
#include "engine/noms_fichiers.h"
#include "engine/verifications.h"
#include "outils_evenements.h"
#include "outils_runs.h"
#include "runs/intervalle.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// A file made by inserting the keys through client 1, as an execution run
// would, without a data file.
void Construire(const std::vector<std::string>& cles) {
  Etat.NbClients = 4;
  for (int c = 1; c <= 4; ++c) ImageInitiale(Etat.Clients[c]);
  CreerFichierBlocs();
  for (const std::string& k : cles) InsererCle(1, k);
}

// The keys that the answer lists: the lines made of letters and two blanks.
std::vector<std::string> ClesListees(const std::vector<std::string>& lignes) {
  std::vector<std::string> r;
  for (const std::string& l : lignes) {
    if (l.size() < 3 || l.compare(l.size() - 2, 2, "  ") != 0) continue;
    const std::string k = l.substr(0, l.size() - 2);
    if (std::all_of(k.begin(), k.end(), [](char c) { return c >= 'a' && c <= 'z'; })) r.push_back(k);
  }
  return r;
}

std::vector<std::string> DansLIntervalle(const std::vector<std::string>& cles, const std::string& basse,
                                         const std::string& haute) {
  std::vector<std::string> r;
  for (const std::string& k : cles)
    if (basse <= k && k <= haute) r.push_back(k);
  return r;
}

const std::vector<std::string> CinqCles = {"abc", "def", "ghi", "pqr", "xy"};  // split on 'g'

}  // namespace

TEST(Requete, CasLimites) {
  struct Cas {
    std::vector<std::string> cles;
    const char* basse;
    const char* haute;
    std::vector<std::string> reponse;
  };
  const Cas cas[] = {
      // One server only: its filtered bucket and one empty line.
      {{"bcd", "fgh", "klm"}, "c", "l", {"fgh  ", "klm  ", ""}},
      {{"bcd", "fgh", "klm"}, "a", "zzz", {"bcd  ", "fgh  ", "klm  ", ""}},
      {{"bcd", "fgh", "klm"}, "fgh", "fgh", {"fgh  ", ""}},
      // The lower key above the upper one: nothing of the first server.
      {{"bcd", "fgh", "klm"}, "x", "b", {""}},
      {CinqCles, "c", "b", {""}},
      // A range inside the last server ("|||||||" as its upper bound).
      {CinqCles, "p", "y", {"pqr  ", "xy  ", ""}},
      {CinqCles, "q", "xy", {"xy  ", ""}},
      // The upper key equal to a stored key: the last key written.
      {CinqCles, "a", "def", {"abc  ", "def  ", ""}},
      {CinqCles,
       "b",
       "pqr",
       {"def  ", "ghi  ", "", "", "Serveur 1    Nombre de clés : 2", "Intervalle( 1) : ", ">g|  ,   <=|||||||",
        "pqr  ", ""}},
      // Keys compared as typed, longer than 7 characters or with blanks.
      {CinqCles, "abcdefghij", "pqrzzzzzzz", {"def  ", "ghi  ", "", "", "Serveur 1    Nombre de clés : 2",
                                               "Intervalle( 1) : ", ">g|  ,   <=|||||||", "pqr  ", ""}},
      {CinqCles, "ghi ", "z", {"", "", "Serveur 1    Nombre de clés : 2", "Intervalle( 1) : ", ">g|  ,   <=|||||||",
                               "pqr  ", "xy  ", ""}},
      // Lower keys outside the key space: from the first range, or nothing.
      {CinqCles, "", "def", {"", "Serveur 0    Nombre de clés : 3", "Intervalle( 1) : ", ">_______  ,   <=g|", "abc  ",
                             "def  ", ""}},
      {CinqCles, "A", "abc", {"", "Serveur 0    Nombre de clés : 3", "Intervalle( 1) : ", ">_______  ,   <=g|",
                              "abc  ", ""}},
      {CinqCles, "~", "~~", {}},
      {CinqCles, "|||", "~", {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.basse) + "-" + c.haute);
    Session s;
    Construire(c.cles);
    RequeteIntervalle(1, c.basse, c.haute);
    std::vector<std::string> attendu;
    for (const std::string& l : c.reponse) attendu.push_back(Cp(l));
    EXPECT_EQ(s.Lignes(NomRequete), attendu);
    EXPECT_FALSE(Etat.FichierTrace.Ouvert());
  }
}

// A lower key in a range that its server keeps without keys: the answer
// goes on from that range, whatever servers the server's trie names below
// it. Every further interval of every server of large runs is tried.
TEST(Requete, CleBasseDansUnIntervalleSansCles) {
  int casDuDefaut = 0, essais = 0;
  for (int ordre : {0, 1}) {
    Session s;
    s.Executer({3000, ordre, false, false, ordre == 0 ? 17u : 5u});
    const auto cles = s.ClesDistinctes();
    const int dernier = Etat.DernierServeur;
    for (int x = 0; x <= dernier; ++x) {
      TBloc X;
      LireBloc(x, X);
      for (int k = 2; k <= X.NbIntervalles; ++k) {
        const std::string basse = X.intervalle[k].inf.Chaine() + "a";
        ASSERT_TRUE(DansIntervalle(X.intervalle[k], basse));
        // Does the server's trie name a server that lies below this range?
        // Walking it from its first node would then meet a range that does
        // not begin where this one ends.
        TBloc autre;
        for (int i = 1; i <= X.Arbre.NbNoeuds; ++i) {
          const TNoeud& n = X.Arbre.Noeuds[i];
          if (!n.EstFeuille() || n.Adresse == Nil || n.Adresse == x) continue;
          LireBloc(n.Adresse, autre);
          if (autre.intervalle[1].sup.Texte() <= X.intervalle[k].inf.Texte()) {
            ++casDuDefaut;
            break;
          }
        }
        for (const char* haute : {"zzzzzzz", "~"}) {
          SCOPED_TRACE("serveur " + std::to_string(x) + " intervalle " + std::to_string(k) + ": " + basse + "-" + haute);
          RequeteIntervalle(1 + essais % 4, basse, haute);
          ASSERT_EQ(ClesListees(s.Lignes(NomRequete)), DansLIntervalle(cles, basse, haute));
          ++essais;
        }
      }
    }
  }
  EXPECT_GT(essais, 10);
  EXPECT_GT(casDuDefaut, 0);
}

TEST(Requete, ClesListeesContreLeFichierDeDonnees) {
  struct Cas {
    int cles;
    int ordre;
    uint32_t graine;
  };
  for (const Cas& c : {Cas{3000, 0, 3}, Cas{3000, 1, 5}, Cas{1500, 0, 9}}) {
    SCOPED_TRACE("ordre " + std::to_string(c.ordre));
    Session s;
    s.Executer({c.cles, c.ordre, false, false, c.graine});
    const auto cles = s.ClesDistinctes();
    ASSERT_EQ(s.ClesStockees(), cles);
    const std::string blocs = s.Octets(NomFichierBlocs);

    // Bounds: stored keys, keys around them, and the extremes.
    std::mt19937 alea(c.graine);
    auto borne = [&]() -> std::string {
      std::string k = cles[alea() % cles.size()];
      switch (alea() % 4) {
        case 0: return k;
        case 1: return k.substr(0, 1 + alea() % k.size());
        case 2: return k + static_cast<char>('a' + alea() % 26);
        default: {
          std::string r;
          for (int i = 0, n = 1 + alea() % 7; i < n; ++i) r += static_cast<char>('a' + alea() % 26);
          return r;
        }
      }
    };
    std::vector<std::pair<std::string, std::string>> requetes = {
        {"a", "zzzzzzz"}, {"", "~"}, {cles.front(), cles.back()}, {cles.back(), "~"}, {"", cles.front()}};
    for (int i = 0; i < 150; ++i) {
      std::string a = borne(), b = borne();
      if (a > b && alea() % 8 != 0) std::swap(a, b);
      requetes.emplace_back(a, b);
    }
    int n = 0;
    for (auto& [basse, haute] : requetes) {
      SCOPED_TRACE(basse + "-" + haute);
      RequeteIntervalle(1 + n++ % 4, basse, haute);
      ASSERT_EQ(ClesListees(s.Lignes(NomRequete)), DansLIntervalle(cles, basse, haute));
    }
    EXPECT_EQ(s.Octets(NomFichierBlocs), blocs);  // no server record is written
  }
}

TEST(Requete, PartitionRompue) {
  Session s;
  Construire(CinqCles);
  TBloc B;
  LireBloc(1, B);
  B.intervalle[1].inf.Affecter("h|");
  EcrireBloc(1, B);
  try {
    RequeteIntervalle(1, "a", "z");
    FAIL() << "server 1 does not begin where server 0 ends";
  } catch (const ArretFatal& e) {
    EXPECT_EQ(e.TexteBoite, "ERREUR sur partition !!!");
  }
  EXPECT_EQ(s.Octets(NomRequete), "abc  \r\ndef  \r\nghi  \r\n\r\n!!!! PROBLEME !!!! \r\n"
                                    "ERREUR sur PARTITION !!!  Serveur : 1\r\n"
                                    " max =g| Bloc.intervalle[1].inf =h|");
}

TEST(Requete, AucunServeurNeCommenceAMax) {
  Session s;
  Construire(CinqCles);
  TBloc B;
  LireBloc(0, B);
  B.Arbre = ArbreDe("| 0");  // server 0 no longer names server 1
  EcrireBloc(0, B);
  LireBloc(1, B);
  B.intervalle[1].inf.Affecter("h|");
  EcrireBloc(1, B);
  RequeteIntervalle(2, "a", "z");
  EXPECT_EQ(s.Lignes(NomRequete),
            (std::vector<std::string>{"abc  ", "def  ", "ghi  ", "", Cp("Aucun serveur ne commence à g|")}));
}

TEST(Requete, SansExecutionOuClientHorsLimites) {
  Session s;
  EXPECT_THROW(RequeteIntervalle(1, "a", "b"), ErreurES);
  EXPECT_FALSE(std::filesystem::exists(s.dossier / NomRequete));
  Construire(CinqCles);
  EXPECT_THROW(RequeteIntervalle(0, "a", "b"), std::invalid_argument);
  EXPECT_THROW(RequeteIntervalle(5, "a", "b"), std::invalid_argument);
}

// Lower keys above every key a bucket can hold ("zzzzzzz"), typed as the
// query's field takes them: whatever the file, the query ends normally with
// an empty answer and addresses nothing.
TEST(Requete, CleBasseAuDessusDeLEspaceDesCles) {
  const char* textes[] = {"|a-z", "||-||", "|z-z|", "|_-~", "{-~", "|-~", "|||-zzz", "z|-zz", "zzzzzzza-~", "~-~"};
  for (int cles : {3, 300}) {
    Session s;
    s.Executer({.cles = cles});
    for (const char* t : textes) {
      SCOPED_TRACE(std::to_string(cles) + " clés, " + t);
      std::string basse, haute;
      ASSERT_FALSE(DecouperRequete(t, basse, haute).has_value());
      const std::string image = TexteArbre(Etat.Clients[2]);
      RequeteIntervalle(2, basse, haute);
      EXPECT_EQ(s.Octets(NomRequete), "");
      EXPECT_EQ(TexteArbre(Etat.Clients[2]), image);
    }
  }
}

// A loop in the servers' tries (server 1's trie names server 0 again, and
// server 1 no longer ends at the top) or a range that does not begin where
// the one before ended: the partition check
// and the range query stop alike, with the same lines in their own file and
// the same event.
TEST(Requete, PartitionRompueCommeLaVerification) {
  struct Cas {
    const char* nom;
    const char* arbre1;  // server 1's trie
    const char* inf1;    // server 1's bounds
    const char* sup1;
    const char* serveur;
    const char* max;
    const char* inf;
  };
  const Cas cas[] = {
      {"boucle", "| 0", "g|", "m|", "0", "m|", "_______"},
      {"trou", "| 1", "h|", "|||||||", "1", "g|", "h|"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string lignes = std::string("!!!! PROBLEME !!!! \r\nERREUR sur PARTITION !!!  Serveur : ") + c.serveur +
                               "\r\n max =" + c.max + " Bloc.intervalle[1].inf =" + c.inf;
    for (bool requete : {false, true}) {
      SCOPED_TRACE(requete ? "requête" : "vérification");
      Session s;
      Construire(CinqCles);
      TBloc B;
      LireBloc(1, B);
      B.Arbre = ArbreDe(c.arbre1);
      B.intervalle[1].inf.Affecter(c.inf1);
      B.intervalle[1].sup.Affecter(c.sup1);
      EcrireBloc(1, B);
      TEnregistreur r;
      TEcouteurTemporaire ecoute(&r);
      try {
        if (requete) {
          RequeteIntervalle(1, "a", "z");
        } else {
          Etat.FichierTrace.Creer(s.dossier / NomTraceExecution);
          std::string Max;
          VerifierPartition(0, Max);
        }
        ADD_FAILURE() << "the partition is broken";
      } catch (const ArretFatal& e) {
        EXPECT_EQ(e.TexteBoite, "ERREUR sur partition !!!");
      }
      const std::string o = s.Octets(requete ? "d_freq.pas" : "d_fres.pas");
      EXPECT_EQ(o.substr(o.size() - std::min(o.size(), lignes.size())), lignes);
      ASSERT_FALSE(r.Evenements.empty());
      EXPECT_EQ(Resume(r.Evenements.back()), "arret ERREUR sur partition !!!");
    }
  }
}
