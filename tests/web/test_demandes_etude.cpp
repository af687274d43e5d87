// SPDX-License-Identifier: GPL-3.0-or-later
// The page's requests for a study's CSV: « resultats » tells the kind by
// the header and answers a study with the study model's curves and axes,
// « etude » reads a study only; a file of neither kind is an error that
// names it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "modeles/etudes_connues.h"
#include "modeles/resultats_connus.h"
#include "modeles/resultats_etude.h"
#include "tests_commun.h"
#include "web/moteur/demandes.h"

using namespace balsorine;
using nlohmann::json;

namespace {

// Checks that a study's CSV, sent as text inside a JSON request, comes back as the study model
// describes it, and that unusable content is refused with an exact message. The fixture starts the
// engine afresh on a temporary folder, and R wraps action, file name and content into one request.
// No run is needed first, as the content travels with the request. One test compares answers with
// a model built directly from the same text; the other goes through the kinds of file and the
// errors.
class DemandesEtudeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    web::Demarrer({}, dossier_.Chemin().c_str());
    web::Recommencer();
  }
  static json R(const std::string& action, const std::string& nom, const std::string& contenu) {
    return json::parse(web::Repondre(json{{"action", action}, {"nom", nom}, {"contenu", contenu}}.dump()));
  }

 private:
  test::DossierTemporaire dossier_;
};

}  // namespace

// The answer carries the model as it is: groups, charts, axes, points.
TEST_F(DemandesEtudeTest, LeModeleDeLEtudeTelQuel) {
  // Built from the same text and name as the requests, the model supplies the expected charts; the
  // literal counts and means below also pin the values themselves.
  const ResultatsEtude modele = ResultatsEtude::Analyser(test::EtudeConnue, "e.csv");
  for (const char* action : {"resultats", "etude"}) {
    SCOPED_TRACE(action);
    const json r = R(action, "e.csv", test::EtudeConnue);
    ASSERT_TRUE(r["ok"]) << r.dump();
    EXPECT_EQ(r["sorte"], "etude");
    EXPECT_EQ(r["nbLignes"], 7);
    EXPECT_EQ(r["nbEtudes"], 3);
    EXPECT_EQ(r["coupe"], false);
    ASSERT_EQ(r["groupes"].size(), 2u);
    EXPECT_EQ(r["groupes"][0]["libelle"], "capacité 4");
    EXPECT_EQ(r["groupes"][0]["graines"], json::array({1, 2}));
    // A group without a convergence carries an explicit null, not an absent key.
    EXPECT_TRUE(r["groupes"][0]["convergence"].is_null());
    EXPECT_EQ(r["groupes"][1]["convergence"]["cles"]["moyenne"], 20.0);
    // 1.7 has no exact binary form, hence the tolerance; the mean of 20.0 above can be compared
    // exactly.
    EXPECT_NEAR(r["groupes"][0]["points"][1]["mesures"]["lectures"]["moyenne"].get<double>(), 1.7, 1e-12);
    // Sizes are asserted before each loop, since the indexes of the model are used on the answer's
    // arrays too.
    ASSERT_EQ(r["graphiques"].size(), modele.Graphiques().size());
    for (size_t i = 0; i < modele.Graphiques().size(); ++i) {
      const GraphiqueEtude& g = modele.Graphiques()[i];
      const json& j = r["graphiques"][i];
      EXPECT_EQ(j["titre"], g.Titre);
      EXPECT_EQ(j["nom"], g.Nom);
      EXPECT_EQ(j["x"]["log"], g.X.Log);
      EXPECT_EQ(j["y"]["titre"], g.Y.Titre);
      EXPECT_EQ(j["y"]["graduations"].get<std::vector<double>>(), g.Y.Graduations);
      ASSERT_EQ(j["courbes"].size(), g.Courbes.size());
      for (size_t k = 0; k < g.Courbes.size(); ++k) {
        const CourbeEtude& c = g.Courbes[k];
        const json& jc = j["courbes"][k];
        EXPECT_EQ(jc["nom"], c.Nom);
        EXPECT_EQ(jc["groupe"], c.Groupe);
        EXPECT_EQ(jc["tirets"], c.Tirets);
        EXPECT_EQ(jc["bande"], c.Bande);
        EXPECT_EQ(jc["enLegende"], c.EnLegende);
        ASSERT_EQ(jc["points"].size(), c.Points.size());
        for (size_t p = 0; p < c.Points.size(); ++p) {
          const PointCourbe& q = c.Points[p];
          // A point is an array of six values known only by their position, so this order is part
          // of the answer's format. Exact equality holds because the JSON text keeps doubles
          // without loss.
          EXPECT_EQ(jc["points"][p], json::array({q.X, q.Y, q.Min, q.Max, q.N, q.Point}));
        }
      }
    }
  }
  // The loops above do not compare "mesure", so one curve is checked by hand.
  EXPECT_EQ(R("etude", "e.csv", test::EtudeConnue)["graphiques"][3]["courbes"][1]["mesure"], "imageMax");
}

TEST_F(DemandesEtudeTest, SorteEtRefus) {
  // An experiment through « resultats » says its kind; through « etude »
  // it is refused by the study's reader.
  const json experience = R("resultats", "g.csv", test::Connu);
  ASSERT_TRUE(experience["ok"]) << experience.dump();
  EXPECT_EQ(experience["sorte"], "experience");
  EXPECT_EQ(experience["nbCellules"], 9);
  const struct {
    const char* action;
    std::string contenu;
    std::string erreur;
  } cas[] = {
      {"etude", test::Connu, "Fichier « x.csv », ligne 1 : il manque la colonne « phase » : ce n'est pas un fichier d'étude."},
      {"resultats", "nom,valeur\n1,2\n",
       "Le fichier « x.csv » n'est ni un fichier de résultats d'expérience (balsorine-cli experience) ni celui d'une "
       "étude (balsorine-cli etude) : son en-tête n'a ni la colonne « cles » ni la colonne « cles_inserees »."},
      {"resultats", test::EnteteEtude + "insertion,4\n", "Fichier « x.csv », ligne 2 : 2 champs au lieu de 31."},
      {"etude", "", "Le fichier « x.csv » est vide : ce n'est pas un fichier d'étude."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.contenu);
    const json r = R(c.action, "x.csv", c.contenu);
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r.value("erreur", ""), c.erreur) << r.dump();
  }
}
