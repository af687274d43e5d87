// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of study CSVs: the kind of a results file told by its header,
// the curves (one per capacity, the mean over the seeds), the axes
// (logarithmic where the values span orders of magnitude), and the files
// refused with the file, the line and what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modeles/etudes_connues.h"
#include "modeles/resultats_connus.h"
#include "modeles/resultats_etude.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// Turns a refusal into a string so that a table of cases can compare whole messages. A content
// that parses gives "accepté", which matches no expected message, so a missing refusal shows up as
// a plain mismatch. Exceptions of another type are not caught and fail the test.
std::string Erreur(const std::string& contenu) {
  try {
    ResultatsEtude::Analyser(contenu, "e.csv");
  } catch (const ErreurResultats& e) {
    return e.what();
  }
  return "accepté";
}

// The points of a curve as (x, mean).
std::vector<std::pair<double, double>> Moyennes(const CourbeEtude& c) {
  std::vector<std::pair<double, double>> r;
  for (const PointCourbe& p : c.Points) r.emplace_back(p.X, p.Y);
  return r;
}

}  // namespace

TEST(SorteResultats, DiteParLEnTete) {
  // The kind comes from the content alone: the file name passed along serves the messages.
  EXPECT_EQ(SorteDuContenu(EtudeConnue, "e.csv"), SorteResultats::Etude);
  EXPECT_EQ(SorteDuContenu(Connu, "g.csv"), SorteResultats::Experience);
  // An experiment's header that lacks a column is still an experiment's:
  // its reader names the missing column.
  EXPECT_EQ(SorteDuContenu("cles,ordre\n", "g.csv"), SorteResultats::Experience);
  // A byte order mark before the first column name and a CR LF line end must not hide the columns,
  // and two columns are enough to tell a study.
  EXPECT_EQ(SorteDuContenu("\xEF\xBB\xBF" "phase,cles_inserees\r\n", "e.csv"), SorteResultats::Etude);
  // Contents that belong to neither kind. The last one never closes its quote, so the header
  // cannot be split into columns and the quoting error is reported rather than the lack of a known
  // column.
  const struct {
    std::string contenu;
    const char* message;
  } refus[] = {
      {"", "Le fichier « n.csv » est vide : ce n'est ni un fichier de résultats d'expérience ni celui d'une étude."},
      {"nom,valeur\nabc,1\n",
       "Le fichier « n.csv » n'est ni un fichier de résultats d'expérience (balsorine-cli experience) ni celui d'une "
       "étude (balsorine-cli etude) : son en-tête n'a ni la colonne « cles » ni la colonne « cles_inserees »."},
      {"\"cles,ordre\n", "Fichier « n.csv », ligne 1 : guillemet ouvert jamais fermé."},
  };
  for (const auto& r : refus) {
    SCOPED_TRACE(r.contenu);
    try {
      SorteDuContenu(r.contenu, "n.csv");
      // Reached when nothing was thrown; without it a content wrongly recognised would pass
      // unnoticed.
      ADD_FAILURE() << "reconnu";
    } catch (const ErreurResultats& e) {
      EXPECT_EQ(std::string(e.what()), r.message);
    }
  }
  DossierTemporaire d;
  const std::filesystem::path etude = Ecrire(d, "etude.csv", EtudeConnue);
  EXPECT_EQ(SorteDuFichier(etude), SorteResultats::Etude);
  try {
    SorteDuFichier(d / "absent.csv");
    ADD_FAILURE();
  } catch (const ErreurResultats& e) {
    // Compared up to the opening parenthesis, since what follows is left free. The path must
    // appear in full, not just the file name.
    EXPECT_TRUE(std::string(e.what()).starts_with("Le fichier « " + (d / "absent.csv").string() + " » ne peut pas être ouvert ("))
        << e.what();
  }
}

// The seven rows are three studies (capacity 4 with seeds 1 and 2, capacity 50 with seed 1) of two
// key counts each, plus one convergence row. Rows that differ by their seed alone are merged into
// one point, which is why three studies give two groups.
TEST(ResultatsEtude, UneCourbeParCapaciteMoyenneSurLesGraines) {
  const ResultatsEtude r = ResultatsEtude::Analyser(EtudeConnue, "e.csv");
  EXPECT_EQ(r.NbLignes(), 7);
  EXPECT_EQ(r.NbEtudes(), 3);
  EXPECT_EQ(r.NbCapacites(), 2);
  EXPECT_EQ(r.NbGraines(), 2);
  EXPECT_FALSE(r.Coupe());

  // In increasing capacity, whatever the order of the rows.
  const auto& g = r.Groupes();
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].Capacite, 4);
  EXPECT_EQ(g[0].Libelle, "capacité 4");
  EXPECT_EQ(g[0].Graines, std::vector<uint32_t>({1, 2}));
  EXPECT_EQ(g[1].Capacite, 50);
  EXPECT_EQ(g[1].Graines, std::vector<uint32_t>({1}));
  ASSERT_EQ(g[0].Points.size(), 2u);
  // The point of 20 keys, the second one, since the points follow increasing key counts.
  const PointEtude& p = g[0].Points[1];
  EXPECT_EQ(p.Cles, 20);
  // The messages are summed row by row before the seeds are merged: reads and writes of 1.6 + 1.4
  // = 3.0 and 1.8 + 1.0 = 2.8 give a mean of 2.9. The least value is thus 2.8, not the 2.6 that
  // adding the two least values would give. A change that sums the merged figures would keep the
  // mean and break the bounds.
  const struct {
    MesureEtude m;
    double moyenne, min, max;
  } mesures[] = {
      {MesureEtude::Chargement, 75.30, 71.43, 79.17},  {MesureEtude::Messages, 2.9, 2.8, 3.0},
      {MesureEtude::Lectures, 1.7, 1.6, 1.8},          {MesureEtude::Ecritures, 1.2, 1.0, 1.4},
      {MesureEtude::Corrections, 350, 300, 400},       {MesureEtude::ImageMoyenne, 5.75, 5.5, 6},
      {MesureEtude::ImageMax, 6.5, 6, 7},              {MesureEtude::Serveurs, 6.5, 6, 7},
  };
  for (const auto& m : mesures) {
    SCOPED_TRACE(static_cast<int>(m.m));
    EXPECT_EQ(p.De(m.m).N, 2);
    // The means are computed from decimal figures that binary floating point cannot hold exactly,
    // hence a tolerance; the count of rows is compared exactly.
    EXPECT_NEAR(p.De(m.m).Moyenne, m.moyenne, 1e-9);
    EXPECT_NEAR(p.De(m.m).Min, m.min, 1e-9);
    EXPECT_NEAR(p.De(m.m).Max, m.max, 1e-9);
  }
  // The convergence row is not a point of the curves.
  ASSERT_EQ(g[1].Points.size(), 2u);
  // The convergence has its own summary in the group. Capacity 4 has no such row, so its count is
  // 0, and N must be looked at before a mean is used.
  EXPECT_EQ(g[1].Convergence.Cles.N, 1);
  EXPECT_EQ(g[1].Convergence.Cles.Moyenne, 20);
  EXPECT_EQ(g[1].Convergence.Noeuds.Moyenne, 1);
  EXPECT_EQ(g[0].Convergence.Cles.N, 0);

  // Four charts, a curve per capacity (two for the images), linear axes
  // here: the keys go from 10 to 20 only.
  const auto& c = r.Graphiques();
  ASSERT_EQ(c.size(), 4u);
  const std::vector<std::string> titres = {c[0].Titre, c[1].Titre, c[2].Titre, c[3].Titre};
  EXPECT_EQ(titres, std::vector<std::string>({"Chargement des serveurs", "Messages par clé insérée",
                                              "Corrections d'image pour mille clés", "Taille des images des clients"}));
  using Points = std::vector<std::pair<double, double>>;
  // The expected curves of each chart, as (keys, mean) pairs. In the last chart each capacity
  // gives two neighbouring curves, the mean image and then the largest one, so a curve's index
  // there is not its group's index.
  const struct {
    size_t graphique;
    std::vector<std::string> noms;
    std::vector<Points> points;
  } courbes[] = {
      {0, {"capacité 4", "capacité 50"}, {{{10, 59.375}, {20, 75.30}}, {{10, 20}, {20, 40}}}},
      {1, {"capacité 4", "capacité 50"}, {{{10, 2.5}, {20, 2.9}}, {{10, 2}, {20, 2}}}},
      {2, {"capacité 4", "capacité 50"}, {{{10, 250}, {20, 350}}, {{10, 0}, {20, 0}}}},
      {3,
       {"capacité 4", "capacité 4, max", "capacité 50", "capacité 50, max"},
       {{{10, 3.25}, {20, 5.75}}, {{10, 3.5}, {20, 6.5}}, {{10, 1}, {20, 1}}, {{10, 1}, {20, 1}}}},
  };
  for (const auto& k : courbes) {
    SCOPED_TRACE(c[k.graphique].Titre);
    ASSERT_EQ(c[k.graphique].Courbes.size(), k.noms.size());
    for (size_t i = 0; i < k.noms.size(); ++i) {
      const CourbeEtude& courbe = c[k.graphique].Courbes[i];
      EXPECT_EQ(courbe.Nom, k.noms[i]);
      const Points vus = Moyennes(courbe);
      // Checked before the loop below, which indexes both lists with the same j.
      ASSERT_EQ(vus.size(), k.points[i].size());
      for (size_t j = 0; j < vus.size(); ++j) {
        EXPECT_EQ(vus[j].first, k.points[i][j].first);
        EXPECT_NEAR(vus[j].second, k.points[i][j].second, 1e-9) << i << " " << j;
      }
      // The dashed curves of the largest image stay out of the legend, where the solid curve of
      // the same capacity already stands.
      EXPECT_EQ(courbe.Tirets, courbe.Nom.ends_with(", max"));
      EXPECT_EQ(courbe.EnLegende, !courbe.Tirets);
      // The band of the load only, and only with several seeds.
      EXPECT_EQ(courbe.Bande, k.graphique == 0 && courbe.Groupe == 0);
    }
    EXPECT_FALSE(c[k.graphique].X.Log);
    EXPECT_FALSE(c[k.graphique].Y.Log);
  }
  const CourbeEtude& charge4 = c[0].Courbes[0];
  // The two ends of the band at 10 keys: (56.25 + 62.50) / 2 is the 59.375 expected above. Both
  // ends have an exact binary form, so plain equality works.
  EXPECT_EQ(charge4.Points[0].Min, 56.25);
  EXPECT_EQ(charge4.Points[0].Max, 62.50);
  EXPECT_EQ(charge4.Points[0].N, 2);
  EXPECT_EQ(c[0].X.Titre, "Clés insérées");
  // The linear axis starts at 0 although the least key count is 10, and goes one step past the
  // greatest, 20.
  EXPECT_EQ(c[0].X.Graduations, std::vector<double>({0, 5, 10, 15, 20, 25}));
  EXPECT_EQ(c[0].Y.Titre, "Chargement (%)");
  EXPECT_EQ(c[0].Y.Graduations, std::vector<double>({0, 20, 40, 60, 80, 100}));
  EXPECT_EQ(c[2].Y.Graduations, std::vector<double>({0, 100, 200, 300, 400, 500}));
}

// Keys over two decades, corrections and images over more than one between
// the capacities: logarithmic axes, from a power of ten to another; a value
// of 0 has no place on them and is left out of its curve.
TEST(ResultatsEtude, AxesLogarithmiquesQuandLesValeursSEtendent) {
  // Two capacities, each with 10, 100 and 1000 keys. The algo_a column drives the corrections: 3,
  // 30 and 300 at capacity 4, then 0, 1 and 2 at capacity 500, with algo_b at 0 throughout.
  const std::string csv = EnteteEtude +
      "insertion,4,aleatoires,1,4,10,10,4,62.50,62.50,10,14,12,1.40,1.20,3,0,0,0,3,0,3,9,3.50,4,0.02,,,,,\n"
      "insertion,4,aleatoires,1,4,100,98,35,70.00,71.43,90,200,180,2.22,2.00,30,0,0,0,30,0,30,90,35.00,40,0.02,,,,,\n"
      "insertion,4,aleatoires,1,4,1000,970,350,69.29,71.43,900,2000,1800,2.22,2.00,300,0,0,0,300,0,300,900,350.00,400,0.02,,,,,\n"
      "insertion,500,aleatoires,1,4,10,10,1,2.00,2.00,10,10,10,1.00,1.00,0,0,0,0,0,0,0,0,1.00,1,0.02,,,,,\n"
      "insertion,500,aleatoires,1,4,100,100,1,20.00,20.00,90,90,90,1.00,1.00,0,0,0,0,1,0,1,0,1.00,1,0.02,,,,,\n"
      "insertion,500,aleatoires,1,4,1000,990,2,99.00,100.00,900,900,905,1.00,1.01,2,0,0,0,2,0,2,20,2.00,2,0.02,,,,,\n";
  const ResultatsEtude r = ResultatsEtude::Analyser(csv, "log.csv");
  const auto& c = r.Graphiques();
  ASSERT_EQ(c.size(), 4u);
  for (const GraphiqueEtude& g : c) {
    SCOPED_TRACE(g.Titre);
    EXPECT_TRUE(g.X.Log);
    // Both ends of the data are powers of ten already, so the axis stops on them without an extra
    // decade.
    EXPECT_EQ(g.X.Min, 10);
    EXPECT_EQ(g.X.Max, 1000);
    EXPECT_EQ(g.X.Graduations, std::vector<double>({10, 100, 1000}));
  }
  // The load and the messages stay linear from 0.
  EXPECT_FALSE(c[0].Y.Log);
  EXPECT_FALSE(c[1].Y.Log);
  EXPECT_EQ(c[0].Y.Min, 0);
  EXPECT_EQ(c[1].Y.Min, 0);
  // Corrections: 300 a thousand at capacity 4; 0, 10 and 2 at capacity 500.
  EXPECT_TRUE(c[2].Y.Log);
  // The least value above 0 is 2, which lowers the axis to 1; the greatest is 300, which raises it
  // to 1000. The 0 at 10 keys does not take part, as it has no logarithm.
  EXPECT_EQ(c[2].Y.Graduations, std::vector<double>({1, 10, 100, 1000}));
  ASSERT_EQ(c[2].Courbes.size(), 2u);
  EXPECT_EQ(Moyennes(c[2].Courbes[1]), (std::vector<std::pair<double, double>>{{100, 10}, {1000, 2}}));
  // Point is the position in the group's own list, not in the curve. The point of 10 keys was
  // dropped, so the first one drawn is still number 1 of its group; using the curve's index
  // instead would lead to the wrong row.
  EXPECT_EQ(c[2].Courbes[1].Points[0].Point, 1u);
  // Images from 1 to 400 nodes.
  EXPECT_TRUE(c[3].Y.Log);
  EXPECT_EQ(c[3].Y.Min, 1);
  EXPECT_EQ(c[3].Y.Max, 1000);
  // Whatever the kind of axis, no drawn point may lie outside it. A 0 left on a logarithmic axis
  // would be caught here.
  for (const GraphiqueEtude& g : c)
    for (const CourbeEtude& k : g.Courbes)
      for (const PointCourbe& p : k.Points) {
        EXPECT_GE(p.X, g.X.Min);
        EXPECT_LE(p.X, g.X.Max);
        EXPECT_GE(p.Y, g.Y.Min);
        EXPECT_LE(p.Y, g.Y.Max);
      }
}

// Corrections below one a thousand (large buckets): the logarithmic axis
// starts at the power of ten under the least value. A load near 100 %: its
// axis ends at 100.
TEST(ResultatsEtude, AxeLogarithmiqueSousUnEtChargementJusquA100) {
  // The corrections are 1 / 2000 × 1000 = 0.5 a thousand at capacity 10000 and 100 / 2000 × 1000 =
  // 50 at capacity 4, so the axis has to run from 0.1 to 100.
  const std::string csv = EnteteEtude +
      "insertion,10000,aleatoires,1,4,2000,2000,1,99.50,20.00,2000,2000,2000,1.00,1.00,0,0,0,0,1,0,1,0,1.00,1,0.02,,,,,\n"
      "insertion,4,aleatoires,1,4,2000,1990,700,71.07,71.43,2000,2700,2500,1.35,1.25,700,0,0,0,100,0,100,9,800.00,812,0.02,,,,,\n";
  const ResultatsEtude r = ResultatsEtude::Analyser(csv, "g.csv");
  // A load of 99.50 must not push the axis to 120, as a percentage has no use for a tick above
  // 100.
  EXPECT_EQ(r.Graphiques()[0].Y.Graduations, std::vector<double>({0, 20, 40, 60, 80, 100}));
  const GraphiqueEtude& c = r.Graphiques()[2];
  EXPECT_TRUE(c.Y.Log);
  ASSERT_EQ(c.Y.Graduations.size(), 4u);
  // Compared with a tolerance of a few units in the last place, because 0.1 has no exact binary
  // form and depends on how the power was computed.
  EXPECT_DOUBLE_EQ(c.Y.Min, 0.1);
  EXPECT_DOUBLE_EQ(c.Y.Graduations[1], 1);
  EXPECT_DOUBLE_EQ(c.Y.Graduations[2], 10);
  EXPECT_DOUBLE_EQ(c.Y.Max, 100);
}

// Orders and client counts that vary name the curves; a study of one key
// count draws its point on linear axes.
TEST(ResultatsEtude, LibellesSelonCeQuiVarie) {
  // The capacity is the same in the three rows; the order and the client count vary, so both enter
  // the labels. The row with 1 client comes last in the file but is expected before the one with
  // 4, and its label takes the singular.
  const std::string csv = EnteteEtude +
      "insertion,10,croissant,1,4,50,50,7,71.43,71.43,50,60,60,1.20,1.20,0,0,0,0,0,0,0,0,1.00,1,0.02,,,,,\n"
      "insertion,10,decroissant,1,4,50,50,9,55.56,55.56,50,60,60,1.20,1.20,0,0,0,0,0,0,0,0,1.00,1,0.02,,,,,\n"
      "insertion,10,decroissant,1,1,50,50,9,55.56,55.56,50,60,60,1.20,1.20,0,0,0,0,0,0,0,0,1.00,1,0.02,,,,,\n";
  const ResultatsEtude r = ResultatsEtude::Analyser(csv, "o.csv");
  std::vector<std::string> libelles;
  for (const GroupeEtude& g : r.Groupes()) libelles.push_back(g.Libelle);
  EXPECT_EQ(libelles, std::vector<std::string>({"capacité 10, croissant, 4 clients", "capacité 10, décroissant, 1 client",
                                                "capacité 10, décroissant, 4 clients"}));
  // With a single key count there is no spread to justify a logarithm. The axis starts at 0 and
  // must end beyond 50, so that the lone point does not sit on the edge.
  EXPECT_FALSE(r.Graphiques()[0].X.Log);
  EXPECT_EQ(r.Graphiques()[0].X.Min, 0);
  EXPECT_GT(r.Graphiques()[0].X.Max, 50);
}

TEST(ResultatsEtude, EnTeteSeulOuFichierCoupe) {
  // A header without rows is a valid study, not an error. The four charts still exist, without
  // curves, and each axis keeps a range wider than zero.
  const ResultatsEtude vide = ResultatsEtude::Analyser(EnteteEtude, "v.csv");
  EXPECT_EQ(vide.NbLignes(), 0);
  EXPECT_TRUE(vide.Groupes().empty());
  ASSERT_EQ(vide.Graphiques().size(), 4u);
  for (const GraphiqueEtude& g : vide.Graphiques()) {
    EXPECT_TRUE(g.Courbes.empty());
    EXPECT_GT(g.X.Max, g.X.Min);
    EXPECT_GT(g.Y.Max, g.Y.Min);
  }
  // Cut in the middle of its last line: the lines before it are drawn.
  const std::string coupe = EtudeConnue + "insertion,4,aleatoires,1,4,30,29,9,80";
  // The last line stops after nine fields and has no line end, which marks a file still being
  // written or cut short. It is dropped and flagged by Coupe; the same short row ended by a line
  // feed is refused, as the malformed cases show.
  const ResultatsEtude r = ResultatsEtude::Analyser(coupe, "c.csv");
  EXPECT_TRUE(r.Coupe());
  EXPECT_EQ(r.NbLignes(), 7);
  // Columns in another order, CR LF line ends: the same results.
  const std::string autre =
      "tranche,cles_inserees,phase,capacite,ordre,graine,clients,serveurs,chargement_cles_stockees,cles_echantillon,"
      "lectures_echantillon,ecritures_echantillon,algo_a,algo_b,image_moyenne,image_max\r\n"
      "7,20,insertion,4,aleatoires,1,4,7,71.43,10,16,14,7,1,6.00,7\r\n";
  // Columns are found by name, so their order is free. The unknown "tranche" is ignored, and
  // columns such as "cles_stockees" or the convergence ones may be absent when no row needs them.
  const ResultatsEtude a = ResultatsEtude::Analyser(autre, "a.csv");
  ASSERT_EQ(a.Groupes().size(), 1u);
  // The two ratios have different divisors: messages are (16 + 14) / 10 sampled keys = 3, while
  // corrections are (7 + 1) / 20 inserted keys × 1000 = 400.
  EXPECT_NEAR(a.Groupes()[0].Points[0].De(MesureEtude::Messages).Moyenne, 3.0, 1e-12);
  EXPECT_NEAR(a.Groupes()[0].Points[0].De(MesureEtude::Corrections).Moyenne, 400, 1e-12);
}

TEST(ResultatsEtude, FichiersMalFormesRefusesAvecLeFichierEtLaLigne) {
  // A valid row of 31 fields, the last five empty. The cases below spoil one field at a time, so
  // each message has a single possible cause.
  const std::string ok = "insertion,4,aleatoires,1,4,10,10,4,62.50,62.50,10,14,12,1.40,1.20,3,0,0,0,3,0,3,9,3.50,4,0.02,,,,,\n";
  // The row ok with field k (from 0) replaced.
  const auto avec = [&](size_t k, const std::string& v) {
    std::vector<std::string> champs;
    // The line feed is taken off first; otherwise it would stick to the last field and end the row
    // twice.
    std::string t = ok.substr(0, ok.size() - 1);
    for (size_t debut = 0;;) {
      const size_t fin = t.find(',', debut);
      // On the last field fin is npos, and substr cuts the oversized length to what remains. The
      // field is stored before the test that leaves the loop, so a trailing empty field is kept
      // and the count stays at 31.
      champs.push_back(t.substr(debut, fin - debut));
      if (fin == std::string::npos) break;
      debut = fin + 1;
    }
    // The value is put in as it is, without quotes: "3,50" brings its own comma and makes the row
    // 32 fields long. k must stay below 31, as nothing checks it.
    champs[k] = v;
    std::string r;
    for (size_t i = 0; i < champs.size(); ++i) r += (i ? "," : "") + champs[i];
    return EnteteEtude + r + "\n";
  };
  // The convergence case first puts "x" in field 26, then overwrites the nine letters of
  // "insertion" just after the header with "convergence": the conv_ columns are read for that
  // phase. The duplicated column is added by cutting the header's line feed and writing a longer
  // end.
  const struct {
    std::string contenu;
    std::string message;
  } cas[] = {
      {"", "Le fichier « e.csv » est vide : ce n'est pas un fichier d'étude."},
      {"phase,capacite,ordre,graine,clients,cles_inserees\n",
       "Fichier « e.csv », ligne 1 : il manque la colonne « serveurs » : ce n'est pas un fichier d'étude."},
      {EnteteEtude.substr(0, EnteteEtude.size() - 1) + ",algo_a\n",
       "Fichier « e.csv », ligne 1 : la colonne « algo_a » figure deux fois."},
      {EnteteEtude + "insertion,4,aleatoires\n", "Fichier « e.csv », ligne 2 : 3 champs au lieu de 31."},
      {avec(0, "insertions"), "Fichier « e.csv », ligne 2 : phase « insertions » inconnue (insertion ou convergence)."},
      {avec(2, "aléatoires"),
       "Fichier « e.csv », ligne 2 : ordre « aléatoires » inconnu (aleatoires, croissant ou decroissant)."},
      {avec(1, "0"), "Fichier « e.csv », ligne 2 : colonne « capacite » : « 0 » n'est pas un nombre entier de 1 à 2147483647."},
      {avec(3, "4294967296"),
       "Fichier « e.csv », ligne 2 : colonne « graine » : « 4294967296 » n'est pas un nombre entier de 0 à 4294967295."},
      {avec(5, "1e3"),
       "Fichier « e.csv », ligne 2 : colonne « cles_inserees » : « 1e3 » n'est pas un nombre entier de 1 à 9223372036854775807."},
      {avec(8, "7O.00"), "Fichier « e.csv », ligne 2 : colonne « chargement_cles_stockees » : « 7O.00 » n'est pas un nombre."},
      {avec(8, ""), "Fichier « e.csv », ligne 2 : colonne « chargement_cles_stockees » : «  » n'est pas un nombre."},
      {avec(10, "0"),
       "Fichier « e.csv », ligne 2 : colonne « cles_echantillon » : « 0 » n'est pas un nombre entier de 1 à 9223372036854775807."},
      {avec(19, "-3"),
       "Fichier « e.csv », ligne 2 : colonne « algo_a » : « -3 » n'est pas un nombre entier de 0 à 9223372036854775807."},
      {avec(23, "3,50"), "Fichier « e.csv », ligne 2 : 32 champs au lieu de 31."},
      {EnteteEtude + ok + ok,
       "Fichier « e.csv », ligne 3 : la ligne de 10 clés de l'étude de capacité 4, ordre aleatoires, 4 clients, "
       "graine 1 figure déjà à la ligne 2."},
      {"phase,capacite,ordre,graine,clients,cles_inserees,serveurs,chargement_cles_stockees,cles_echantillon,"
       "lectures_echantillon,ecritures_echantillon,algo_a,algo_b,image_moyenne,image_max\n"
       "convergence,4,aleatoires,1,4,10,4,62.50,10,10,0,3,0,3.50,4\n",
       "Fichier « e.csv », ligne 2 : une ligne de convergence, mais pas de colonne « conv_cles »."},
      {avec(26, "x").replace(EnteteEtude.size(), 9, "convergence"),
       "Fichier « e.csv », ligne 2 : colonne « conv_cles » : « x » n'est pas un nombre entier de 0 à 9223372036854775807."},
      {EnteteEtude + "insertion,4,aleatoires,1,4,10,10,4,\"62.50\n", "Fichier « e.csv », ligne 2 : guillemet ouvert jamais fermé."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.contenu);
    // The whole message is compared, so a change of wording in the reader has to be carried over
    // to the table.
    EXPECT_EQ(Erreur(c.contenu), c.message);
  }
}

TEST(ResultatsEtude, UnFichierDExperienceNEstPasUneEtude) {
  EXPECT_EQ(Erreur(Connu),
            "Fichier « e.csv », ligne 1 : il manque la colonne « phase » : ce n'est pas un fichier d'étude.");
  DossierTemporaire d;
  try {
    // A folder is given in place of a file; it must be refused like a missing one, not read as an
    // empty study.
    ResultatsEtude::Lire(d.Chemin());
    ADD_FAILURE();
  } catch (const ErreurResultats& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Le fichier « " + d.Chemin().string() + " » ne peut pas être ouvert ("))
        << e.what();
  }
  const ResultatsEtude r = ResultatsEtude::Lire(Ecrire(d, "e.csv", EtudeConnue));
  EXPECT_EQ(r.NbLignes(), 7);
}

// A grid of studies (experience --etude) adds the study's key count and its
// status: two studies that differ only by their key count share their first
// rows and are two curves; a study stopped on its way is named, and the rows
// it gave are drawn.
TEST(ResultatsEtude, GrilleDEtudes) {
  // The header of a study with "cles" and "statut" added at the end, which makes 32 columns.
  const std::string entete =
      "phase,capacite,ordre,graine,clients,cles_inserees,cles_stockees,serveurs,chargement_cles_stockees,"
      "chargement_formule_execution,cles_echantillon,lectures_echantillon,ecritures_echantillon,lectures_par_cle,"
      "ecritures_par_cle,renvois,impasses,nils,multicast,algo_a,algo_b,transformations,noeuds_transferes,"
      "image_moyenne,image_max,duree_ms,conv_cles,conv_derniere_correction,conv_corrections,conv_noeuds,cles,statut\n";
  // The first two rows share capacity, order, clients, seed and inserted keys; only "cles" tells
  // that they belong to studies of 200 and 400 keys. The last row is a stop: its phase and figures
  // are empty, and just the study's settings and the status are filled in.
  const std::string grille =
      entete +
      "insertion,4,aleatoires,1,4,200,199,68,73.16,73.53,200,275,266,1.38,1.33,71,0,0,0,75,0,75,440,82.00,90,0.29,,,,,200,ok\n"
      "insertion,4,aleatoires,1,4,200,199,68,73.16,73.53,200,275,266,1.38,1.33,71,0,0,0,75,0,75,440,82.00,90,0.22,,,,,400,ok\n"
      "insertion,4,aleatoires,1,4,400,399,144,69.27,69.44,200,281,276,1.41,1.38,145,0,0,0,156,0,156,884,159.00,170,0.19,,,,,400,ok\n"
      "insertion,4,aleatoires,2,4,200,198,70,70.71,71.43,200,270,260,1.35,1.30,70,0,0,0,74,0,74,430,80.00,88,0.20,,,,,400,ok\n"
      ",4,aleatoires,2,4,,,,,,,,,,,,,,,,,,,,,,,,,,400,mémoire épuisée\n";
  const ResultatsEtude r = ResultatsEtude::Analyser(grille, "g.csv");
  // Seed 1 with 200 keys, seed 1 with 400 and seed 2 with 400. The stop row belongs to the third
  // study and does not add one.
  EXPECT_EQ(r.NbEtudes(), 3);
  ASSERT_EQ(r.Groupes().size(), 2u);
  EXPECT_EQ(r.Groupes()[0].Libelle, "capacité 4, 200 clés");
  EXPECT_EQ(r.Groupes()[1].Libelle, "capacité 4, 400 clés");
  EXPECT_EQ(r.Groupes()[1].Points.size(), 2u);
  // Both seeds of the 400-key study reached 200 inserted keys, so this point merges two rows. The
  // point of 400 keys has seed 1 alone, as seed 2 stopped before it.
  EXPECT_EQ(r.Groupes()[1].Points[0].De(MesureEtude::Chargement).N, 2);
  ASSERT_EQ(r.Arrets().size(), 1u);
  // The stop names the order as the file spells it, without the accents used in the curve labels.
  EXPECT_EQ(r.Arrets()[0], "capacité 4, aleatoires, 4 clients, graine 2, 400 clés : mémoire épuisée");
  // The same row twice in one study is still refused.
  EXPECT_NE(Erreur(grille + "insertion,4,aleatoires,1,4,400,399,144,69.27,69.44,200,281,276,1.41,1.38,145,0,0,0,156,0,"
                            "156,884,159.00,170,0.19,,,,,400,ok\n")
                .find("figure déjà à la ligne 4"),
            std::string::npos);
}
