// SPDX-License-Identifier: GPL-3.0-or-later
// The requests of the page's worker, answered natively: the buttons offered
// after each run and the window's refusals, a fatal stop after which
// nothing runs, the road's and the growth's answers as the models give
// them, an experiment's CSV.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "runs/chemin.h"
#include "tests_commun.h"
#include "web/moteur/demandes.h"

using namespace balsorine;
using nlohmann::json;

namespace {

// Sends JSON requests to web::Repondre and checks the parsed answers, the way a page would talk to
// the engine. R turns a request into text and the answer back into JSON; Executer builds a run
// request on top of it, and Boutons shortens an answer's button states to four characters. The
// engine keeps its state between requests: a run must come before a check, a road or an interval
// query, so the order of the calls within a test matters. SetUp starts the engine again on the
// test's own folder.
class DemandesTest : public ::testing::Test {
 protected:
  // Each case in a folder of its own, with a fresh engine.
  void SetUp() override {
    web::Demarrer({}, dossier_.Chemin().c_str());
    web::Recommencer();
  }
  // An answer that is not valid JSON makes parse throw, which fails the test at once.
  static json R(const json& d) { return json::parse(web::Repondre(d.dump())); }
  // The number of keys and the seed travel as text, so a test can send a blank seed; the order
  // travels as a number. One flag, tout, switches the four optional outputs together.
  static json Executer(int n, int ordre, const char* graine, bool tout = false) {
    return R({{"action", "executer"}, {"nbCles", std::to_string(n)}, {"ordre", ordre}, {"graine", graine},
              {"trace", tout}, {"arbres", tout}, {"partition", tout}, {"doubles", tout}});
  }
  // One letter per button, in fixed places, with a dash for a button that is off: "V-CR" means
  // only the trace is not offered. An answer without "boutons" makes at() throw.
  static std::string Boutons(const json& r) {
    const json& b = r.at("boutons");
    return std::string(b["verifier"] ? "V" : "-") + (b["trace"] ? "T" : "-") + (b["convergence"] ? "C" : "-") +
           (b["requete"] ? "R" : "-");
  }

 private:
  test::DossierTemporaire dossier_;
};

// The steps share one engine and run in table order. The first two are refused because no run has
// been made yet; the 200-key run then opens the later ones.
TEST_F(DemandesTest, BoutonsEtRefusCommeLaFenetre) {
  EXPECT_EQ(Boutons(R({{"action", "boutons"}})), "----");
  const struct {
    json demande;
    std::string refus;  // empty: accepted
    // Compared for accepted steps only, so refused ones leave it empty. "VTCR" follows the run
    // asked with a trace; the 50-key run asked without one brings "V-CR".
    std::string boutons;
  } suite[] = {
      {{{"action", "verifier"}}, "Lancez d'abord une exécution.", ""},
      {{{"action", "intervalle"}, {"texte", "a-b"}}, "Lancez d'abord une exécution.", ""},
      {{{"action", "executer"}, {"nbCles", " 12x"}}, "Donnez une valeur entière dans l'intervalle [1, 3000]", ""},
      {{{"action", "executer"}, {"nbCles", "3001"}}, "Donner une valeur dans l'intervalle [1, 3000]", ""},
      {{{"action", "executer"}, {"nbCles", "10"}, {"graine", "-1"}},
       "Donnez une graine entière de 0 à 4294967295, ou laissez le champ vide pour tirer la graine de l'horloge.", ""},
      {{{"action", "executer"}, {"nbCles", "200"}, {"graine", "7"}, {"trace", true}}, "", "VTCR"},
      {{{"action", "intervalle"}, {"texte", ""}}, "Entrez un deux clés separées par \"-\"", ""},
      {{{"action", "intervalle"}, {"texte", "abc"}}, "Erreur de syntaxe", ""},
      {{{"action", "chemin"}, {"client", 1}, {"cle", "  "}},
       "Donnez une clé : des lettres minuscules (a à z), tapées ou choisies dans la liste.", ""},
      {{{"action", "intervalle"}, {"texte", "abc-mzk"}, {"client", 2}}, "", "VTCR"},
      {{{"action", "executer"}, {"nbCles", "50"}, {"graine", "7"}}, "", "V-CR"},
      {{{"action", "convergence"}}, "", "V-CR"},
      {{{"action", "verifier"}}, "", "V-CR"},
  };
  for (const auto& pas : suite) {
    SCOPED_TRACE(pas.demande.dump());
    const json r = R(pas.demande);
    // A missing "refus" reads as "", so a step accepted by mistake shows up as a difference of
    // text.
    if (!pas.refus.empty()) {
      EXPECT_EQ(r.value("refus", ""), pas.refus);
      continue;
    }
    ASSERT_TRUE(r["ok"]) << r.dump();
    EXPECT_EQ(Boutons(r), pas.boutons);
  }
  // Client 5 is followed once a convergence made it.
  EXPECT_TRUE(R({{"action", "chemin"}, {"client", 5}, {"cle", "abc"}})["ok"]);
  EXPECT_EQ(R({{"action", "cles"}})["clients"], json::array({1, 2, 3, 4, 5}));
}

// An empty seed is the clock's (milliseconds since midnight); an error of a
// run is told, and the engine goes on.
TEST_F(DemandesTest, GraineDeLHorlogeEtErreurDEntreeSortie) {
  // Asked before any run, the report fails on its input file; the run just after must still
  // succeed in the same engine.
  const json rapport = R({{"action", "rapport"}});
  EXPECT_NE(rapport.value("erreur", "").find("d_fres.pas"), std::string::npos) << rapport.dump();
  const json e = Executer(20, 0, "  ");
  ASSERT_TRUE(e["ok"]) << e.dump();
  // A day has 24 x 3600 x 1000 = 86400000 milliseconds, so the last possible seed is 86399999 and
  // the bound itself is excluded.
  EXPECT_LT(e["graine"].get<uint32_t>(), 24u * 3600 * 1000);
  // The same seed again, the same data file.
  const json f = R({{"action", "fichiers"}});
  const json encore = Executer(20, 0, std::to_string(e["graine"].get<uint32_t>()).c_str());
  EXPECT_EQ(encore["graine"], e["graine"]);
  EXPECT_EQ(R({{"action", "fichiers"}})["fichiers"], f["fichiers"]);
  EXPECT_TRUE(R({{"action", "rapport"}})["ok"]);
  EXPECT_EQ(R({{"action", "rapport"}}).value("fichier", ""), "Cl_serv.pas");
  EXPECT_EQ(R({{"action", "inconnue"}}).value("erreur", ""), "Demande inconnue : « inconnue ».");
  // Text that is not JSON must also come back as an answer with an error, not as an exception; its
  // wording is left free.
  EXPECT_NE(json::parse(web::Repondre("pas du json")).value("erreur", ""), "");
}

TEST_F(DemandesTest, ApresUnArretFatalPlusRienNeTourne) {
  // 3000 is the top of the accepted range, so the request passes the check on its value and stops
  // inside the run itself.
  const json r = Executer(3000, 2, "0");
  EXPECT_EQ(r.value("arret", ""), "max d'intervalles dépassé!!!");
  for (const char* a : {"executer", "verifier", "convergence", "rapport"}) {
    SCOPED_TRACE(a);
    json d{{"action", a}, {"nbCles", "10"}};
    EXPECT_EQ(R(d).value("arret", ""), "max d'intervalles dépassé!!!");
  }
  // What was written up to the stop can still be read, the log's last line
  // is the stop.
  const json f = R({{"action", "fichiers"}});
  EXPECT_TRUE(f["ok"]);
  EXPECT_FALSE(f["fichiers"].empty());
  const std::string journal = R({{"action", "evenements"}})["texte"];
  // The search starts at size - 2 to step over the newline that ends the text. With "a\nb\n", of
  // size 4, it starts at 2 and finds the newline at 1, so the last line starts at 2. With a single
  // line it finds npos, and npos + 1 wraps to 0: the whole text.
  const size_t fin = journal.rfind('\n', journal.size() - 2);
  EXPECT_EQ(json::parse(journal.substr(fin + 1))["type"], "arret");
  web::Recommencer();
  EXPECT_TRUE(Executer(10, 0, "1")["ok"]);
}

TEST_F(DemandesTest, CheminEtCroissanceTelsQueLesModelesLesDonnent) {
  // The seed is 2^32 - 1, the largest one the engine accepts.
  const json e = Executer(600, 0, "4294967295");
  ASSERT_TRUE(e["ok"]);
  const int lignes = e["croissance"]["nbLignes"];
  EXPECT_EQ(lignes, 600);
  EXPECT_EQ(e["lettres"].size(), 26u);

  const json debut = R({{"action", "croissance"}, {"ligne", 0}});
  EXPECT_EQ(debut["nbServeurs"], 1);
  ASSERT_EQ(debut["segments"].size(), 1u);
  EXPECT_EQ(debut["segments"][0]["inf"], "_______");
  // At the last line, the partition the block file holds.
  const json fin = R({{"action", "croissance"}, {"ligne", lignes}});
  EXPECT_EQ(fin["segments"], R({{"action", "partition"}})["segments"]);
  EXPECT_EQ(fin["segments"], e["partition"]);

  const json c = R({{"action", "chemin"}, {"client", 3}, {"cle", "mzk"}});
  ASSERT_TRUE(c["ok"]) << c.dump();
  const json& etapes = c["diagramme"]["etapes"];
  ASSERT_EQ(etapes.size(), c["phrases"].size());
  for (size_t i = 0; i < etapes.size(); ++i) EXPECT_EQ(etapes[i]["phrase"], c["phrases"][i]);
  EXPECT_EQ(c["diagramme"]["couloirs"][0]["genre"], "client");
  // One lane for the client, one per server visited, and one more when a step mentions a
  // broadcast: three servers give 4 lanes, or 5 with a broadcast.
  EXPECT_EQ(c["serveurs"].size() + 1 + (etapes.dump().find("diffusion") != std::string::npos ? 1 : 0),
            c["diagramme"]["couloirs"].size());
  // The responsible server is one of those visited.
  bool visite = false;
  for (const json& s : c["serveurs"]) visite = visite || s["numero"] == c["responsable"];
  EXPECT_TRUE(visite) << c["responsable"];
  for (const char* image : {"avant", "apres"}) {
    const json& n = c[image]["noeuds"];
    EXPECT_EQ(n[0]["parent"], -1);
    int cle = 0;
    // Each flag adds 0 or 1, so the sum counts the marked nodes: exactly one in each image.
    for (const json& x : n) cle += x["cle"].get<bool>();
    EXPECT_EQ(cle, 1) << image;
  }
  // The same road again: the image now corrected, no more correction.
  const json encore = R({{"action", "chemin"}, {"client", 3}, {"cle", "mzk"}});
  // At most as many sentences, not strictly fewer: a first road that needed no correction is
  // simply repeated.
  EXPECT_LE(encore["phrases"].size(), c["phrases"].size());
  EXPECT_TRUE(R({{"action", "chemin"}, {"client", 3}, {"cle", "MZK"}}).contains("erreur"));
}

TEST_F(DemandesTest, ResultatsDUneExperience) {
  const std::string entete =
      "cles,ordre,graine,serveurs,chargement,multicast,impasses,nils,algo_a,algo_b,transformations,"
      "noeuds_transferes,noeuds_client1,noeuds_client2,noeuds_client3,noeuds_client4,statut\n";
  const json r = R({{"action", "resultats"},
                    {"nom", "g.csv"},
                    {"contenu", entete + "100,croissant,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,ok\n"
                                         "100,croissant,2,,,,,,,,,,,,,,max d'intervalles dépassé!!!\n"}});
  ASSERT_TRUE(r["ok"]) << r.dump();
  // Both rows have the same size and order and differ by seed, yet count as two: the stopped run
  // is included.
  EXPECT_EQ(r["nbCellules"], 2);
  EXPECT_EQ(r["series"][0]["libelle"], "croissant");
  // The stopped row leaves its measures blank and they stay out of the mean; taken as 0 they would
  // give 40, not 80.
  EXPECT_EQ(r["series"][0]["points"][0]["mesures"]["chargement"]["moyenne"], 80.0);
  EXPECT_EQ(r["arrets"][0]["statut"], "max d'intervalles dépassé!!!");
  const json faux = R({{"action", "resultats"}, {"nom", "notes.txt"}, {"contenu", "bonjour\n"}});
  EXPECT_NE(faux.value("erreur", "").find("notes.txt"), std::string::npos) << faux.dump();
}

}  // namespace
