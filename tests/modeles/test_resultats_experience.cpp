// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of an experiment's CSV: the rows summed per order and key
// count, the stopped cells grouped by their stop, its malformed forms
// refused with the file and the line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "modeles/resultats_connus.h"
#include "modeles/resultats_experience.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// Mean, least, greatest and count of a measure.
struct Attendu {
  double Moyenne, Min, Max;
  int N;
};

// Checks one measure of a point. The count is exact, while the three figures allow for the
// rounding of decimal values.
void Comparer(const Resume& r, const Attendu& a) {
  EXPECT_EQ(r.N, a.N);
  EXPECT_NEAR(r.Moyenne, a.Moyenne, 1e-9);
  EXPECT_NEAR(r.Min, a.Min, 1e-9);
  EXPECT_NEAR(r.Max, a.Max, 1e-9);
}

}  // namespace

// The nine cells include four stopped ones, which fall in two sorts: a cell stopped after its
// execution still gives the execution's figures, and one stopped during it gives none. The counts
// N in the table tell the two apart.
TEST(ResultatsExperience, SommesParOrdreEtNombreDeCles) {
  const ResultatsExperience r = ResultatsExperience::Analyser(Connu, "connu.csv");
  EXPECT_TRUE(r.AvecConvergence());
  EXPECT_EQ(r.NbCellules(), 9);
  EXPECT_EQ(r.NbArretees(), 4);
  EXPECT_EQ(r.NbValeursCles(), 2);
  EXPECT_EQ(r.NbOrdres(), 3);
  EXPECT_EQ(r.NbGraines(), 2);

  // Order of the file's orders, then increasing key counts; the 200 keys in
  // decreasing order stopped during the execution: no point.
  ASSERT_EQ(r.Series().size(), 3u);
  // At 200 keys in random order, one of the two cells stopped late: the load has N = 2, its mean
  // being (71.43 + 100) / 2 = 85.715, but the convergence has N = 1. At 100 keys in increasing
  // order the stopped cell gave nothing, so each measure has N = 1 while Cellules is 2.
  const struct {
    int ordre, cles, cellules, arretees;
    Attendu chargement, serveurs, multicasts, algoA, algoB, conv;
  } cas[] = {
      {0, 100, 2, 0, {70, 60, 80, 2}, {35, 30, 40, 2}, {30, 20, 40, 2}, {150, 100, 200, 2}, {20, 10, 30, 2}, {6, 5, 7, 2}},
      {0, 200, 2, 1, {85.715, 71.43, 100, 2}, {60, 50, 70, 2}, {25, 0, 50, 2}, {175, 150, 200, 2}, {5, 0, 10, 2}, {9, 9, 9, 1}},
      {1, 100, 2, 1, {100, 100, 100, 1}, {25, 25, 25, 1}, {50, 50, 50, 1}, {500, 500, 500, 1}, {50, 50, 50, 1}, {11, 11, 11, 1}},
      {2, 100, 1, 0, {55.56, 55.56, 55.56, 1}, {45, 45, 45, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {3, 3, 3, 1}},
  };
  // One cursor per order, giving the next point to check in its series. The rows of the table must
  // therefore follow increasing key counts within an order.
  size_t vus[3] = {0, 0, 0};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::to_string(c.ordre) + " / " + std::to_string(c.cles));
    // Indexing the series by the order's number works because the three orders are present and in
    // this sequence; the check of Ordre below guards that assumption.
    const SerieOrdre& s = r.Series()[static_cast<size_t>(c.ordre)];
    ASSERT_EQ(s.Ordre, c.ordre);
    ASSERT_LT(vus[c.ordre], s.Points.size());
    const PointResultats& p = s.Points[vus[c.ordre]++];
    EXPECT_EQ(p.Cles, c.cles);
    EXPECT_EQ(p.Cellules, c.cellules);
    EXPECT_EQ(p.Arretees, c.arretees);
    Comparer(p.De(Mesure::Chargement), c.chargement);
    Comparer(p.De(Mesure::Serveurs), c.serveurs);
    Comparer(p.De(Mesure::MulticastsParMille), c.multicasts);
    Comparer(p.De(Mesure::AlgoAParMille), c.algoA);
    Comparer(p.De(Mesure::AlgoBParMille), c.algoB);
    Comparer(p.De(Mesure::ConvTransformations), c.conv);
  }
  // Each series must have been consumed to its end. This is what proves that decreasing order has
  // no point at 200 keys, which the table cannot express.
  for (size_t o = 0; o < 3; ++o) EXPECT_EQ(vus[o], r.Series()[o].Points.size()) << o;

  // The stops, in the order of their first row, with their cells.
  ASSERT_EQ(r.Arrets().size(), 3u);
  EXPECT_EQ(r.Arrets()[0].Statut, "max d'intervalles dépassé!!!");
  EXPECT_EQ(r.Arrets()[1].Statut, "Débordement arbre");
  // The text contains a comma and quotes, so it also shows that a quoted field is unwrapped and
  // its doubled quotes reduced to single ones.
  EXPECT_EQ(r.Arrets()[2].Statut, "texte, avec \"guillemets\"");
  const struct {
    size_t arret;
    int cles, ordre;
    uint32_t graine;
    int ligne;
  } arretees[] = {{0, 200, 2, 1, 4}, {0, 200, 2, 2, 9}, {1, 200, 0, 2, 6}, {2, 100, 1, 2, 8}};
  size_t dans[3] = {0, 0, 0};
  for (const auto& a : arretees) {
    const std::vector<CelluleArretee>& cellules = r.Arrets()[a.arret].Cellules;
    ASSERT_LT(dans[a.arret], cellules.size());
    const CelluleArretee& c = cellules[dans[a.arret]++];
    EXPECT_EQ(c.Cles, a.cles);
    EXPECT_EQ(c.Ordre, a.ordre);
    EXPECT_EQ(c.Graine, a.graine);
    EXPECT_EQ(c.Ligne, a.ligne);
  }
  // As for the points, no stop may hold a cell that the table does not list.
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(dans[k], r.Arrets()[k].Cellules.size()) << k;
}

// The mark stands in a literal of its own because a hexadecimal escape takes every hex digit that
// follows: joined to "cles", "\xBF" would swallow the c and no longer be a single byte.
TEST(ResultatsExperience, SansConvergenceAvecVerificationFinsDeLigneEtMarque) {
  // The columns of a grid with a search and no convergence, lines ended by
  // CR LF as a spreadsheet saves them, a byte order mark, no last line end.
  const std::string csv =
      "\xEF\xBB\xBF"
      "cles,ordre,graine,serveurs,chargement,multicast,impasses,nils,algo_a,algo_b,transformations,"
      "noeuds_transferes,noeuds_client1,noeuds_client2,noeuds_client3,noeuds_client4,"
      "acces_moyen_client1,acces_moyen_client2,acces_moyen_client3,acces_moyen_client4,statut\r\n"
      "500,croissant,3,160,78.12,99,0,99,400,2,402,1500,120,120,120,120,1.20,1.21,1.22,1.23,ok\r\n"
      "\r\n"
      "500,croissant,4,162,77.16,101,0,101,410,4,414,1510,121,121,121,121,1.20,1.21,1.22,1.23,ok";
  const ResultatsExperience r = ResultatsExperience::Analyser(csv, "v.csv");
  EXPECT_FALSE(r.AvecConvergence());
  // The blank line between the two rows is skipped, and the last row counts although no line end
  // follows it.
  EXPECT_EQ(r.NbCellules(), 2);
  EXPECT_EQ(r.NbArretees(), 0);
  ASSERT_EQ(r.Series().size(), 1u);
  EXPECT_EQ(r.Series()[0].Ordre, 1);
  ASSERT_EQ(r.Series()[0].Points.size(), 1u);
  const PointResultats& p = r.Series()[0].Points[0];
  Comparer(p.De(Mesure::Chargement), {77.64, 77.16, 78.12, 2});
  // Counts are scaled to a thousand keys before they are averaged: 99 / 500 gives 198 and 101 /
  // 500 gives 202, hence a mean of 200.
  Comparer(p.De(Mesure::MulticastsParMille), {200, 198, 202, 2});
  Comparer(p.De(Mesure::AlgoBParMille), {6, 4, 8, 2});
  // Without convergence columns the measure exists but is empty, which is told by N = 0 and is not
  // an error.
  EXPECT_EQ(p.De(Mesure::ConvTransformations).N, 0);
}

TEST(ResultatsExperience, FichiersMalFormesRefusesAvecLeFichierEtLaLigne) {
  // A complete row of 20 fields, used to push a faulty row further down or to repeat a cell.
  const std::string ligneOk = "100,aleatoires,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n";
  // An empty figure is refused in a completed cell but allowed in a stopped one; a figure that is
  // present must be a number in both, as the "x" beside the status "arrêt" shows. A decimal comma,
  // as in "80,00", is seen as one field too many, 21 instead of 20.
  const struct {
    std::string contenu;
    const char* message;
  } cas[] = {
      {"", "Le fichier « m.csv » est vide"},
      {"\n\n", "Le fichier « m.csv » est vide"},
      {"a,b,c\n1,2,3\n", "Fichier « m.csv », ligne 1 : il manque la colonne « cles »"},
      {"cles,ordre,graine,serveurs,chargement,multicast,algo_a,algo_b\n",
       "Fichier « m.csv », ligne 1 : il manque la colonne « statut »"},
      {"cles,ordre,graine,serveurs,chargement,multicast,algo_a,algo_b,statut,cles\n",
       "Fichier « m.csv », ligne 1 : la colonne « cles » figure deux fois"},
      {Entete + ligneOk + "100,aleatoires,2,30\n", "Fichier « m.csv », ligne 3 : 4 champs au lieu de 20"},
      {Entete + "1O0,aleatoires,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n",
       "Fichier « m.csv », ligne 2 : nombre de clés « 1O0 » incorrect"},
      {Entete + "0,aleatoires,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n",
       "Fichier « m.csv », ligne 2 : nombre de clés « 0 » incorrect"},
      {Entete + "100,aléatoires,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n",
       "Fichier « m.csv », ligne 2 : ordre « aléatoires » inconnu"},
      {Entete + "100,aleatoires,-1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n",
       "Fichier « m.csv », ligne 2 : graine « -1 » incorrecte"},
      {Entete + "100,aleatoires,4294967296,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n",
       "Fichier « m.csv », ligne 2 : graine « 4294967296 » incorrecte"},
      {Entete + "100,aleatoires,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,\n",
       "Fichier « m.csv », ligne 2 : statut vide"},
      {Entete + "100,aleatoires,1,30,,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n",
       "Fichier « m.csv », ligne 2 : colonne « chargement » vide dans une cellule aboutie"},
      {Entete + "100,aleatoires,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,,40,30,ok\n",
       "Fichier « m.csv », ligne 2 : colonne « conv_transformations » vide dans une cellule aboutie"},
      {Entete + "100,aleatoires,1,30,80,00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n",
       "Fichier « m.csv », ligne 2 : 21 champs au lieu de 20"},
      {Entete + "100,aleatoires,1,30,8O.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n",
       "Fichier « m.csv », ligne 2 : colonne « chargement » : « 8O.00 » n'est pas un nombre"},
      {Entete + "100,aleatoires,1,30,80.00,2,1,1,-10,1,11,50,9,9,9,9,5,40,30,ok\n",
       "Fichier « m.csv », ligne 2 : colonne « algo_a » : « -10 » n'est pas un nombre"},
      {Entete + "100,aleatoires,1,30,80.00,x,1,1,10,1,11,50,9,9,9,9,,,,arrêt\n",
       "Fichier « m.csv », ligne 2 : colonne « multicast » : « x » n'est pas un nombre"},
      {Entete + ligneOk + ligneOk, "Fichier « m.csv », ligne 3 : la cellule de 100 clés, ordre aleatoires, graine 1 figure déjà à la ligne 2"},
      // A stop text over two lines: the lines after it are counted in the file.
      {Entete + "100,croissant,2,,,,,,,,,,,,,,,,,\"deux\nlignes\"\n100,croissant,3\n",
       "Fichier « m.csv », ligne 4 : 3 champs au lieu de 20"},
      {Entete + "100,croissant,2,,,,,,,,,,,,,,,,,\"jamais fermé\n", "Fichier « m.csv », ligne 2 : guillemet ouvert jamais fermé"},
      {Entete + "100,croissant,2,,,,,,,,,,,,,,,,,\"fermé\" puis\n",
       "Fichier « m.csv », ligne 2 : texte après un champ entre guillemets"},
      {Entete + "100,croissant,2,,,,,,,,,,,,,,,,,un \"milieu\"\n",
       "Fichier « m.csv », ligne 2 : guillemet au milieu d'un champ"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.contenu);
    try {
      ResultatsExperience::Analyser(c.contenu, "m.csv");
      ADD_FAILURE() << "accepté";
    } catch (const ErreurResultats& e) {
      // Just the start of the message is compared, so the table leaves out its ending, such as the
      // full stop or an added explanation.
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
}

TEST(ResultatsExperience, FichierAbsentOuDossier) {
  DossierTemporaire d;
  // The missing file and the folder must give the same kind of message, with the path as it was
  // passed.
  for (const std::filesystem::path& p : {d / "absent.csv", d.Chemin()}) {
    try {
      ResultatsExperience::Lire(p);
      ADD_FAILURE() << p;
    } catch (const ErreurResultats& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("Le fichier « " + p.string() + " » ne peut pas être ouvert ("))
          << e.what();
    }
  }
}

// A file that is not a results file is refused at its first line, without
// being read whole: bytes without a line end (/dev/zero), a huge first line.
TEST(ResultatsExperience, RefusDesLaPremiereLigne) {
  DossierTemporaire d;
  // 3 MiB of "x" on the first line, well over the limit of 1 MiB. A valid header follows on the
  // second line, so a reader that skipped the long line would accept the file and fail the test.
  const std::string longue = Ecrire(d, "long.csv", std::string(3u << 20, 'x') + "\n" + Entete).string();
  // Here the first line is short but lacks the expected columns; the 2000 empty lines after it
  // must not change the message.
  const std::string autre = Ecrire(d, "autre.csv", "a,b,c\n" + std::string(2000, '\n')).string();
  struct Cas {
    std::filesystem::path chemin;
    std::string message;
  };
  // /dev/zero never ends and never gives a line feed: a reader that looked for the end of the line
  // or of the file without a limit would not return. The path exists on Unix-like systems, which
  // this case relies on.
  const Cas cas[] = {
      {"/dev/zero", "Fichier « /dev/zero », ligne 1 : ligne trop longue (plus de 1 Mio)."},
      {longue, "Fichier « " + longue + " », ligne 1 : ligne trop longue (plus de 1 Mio)."},
      {autre, "Fichier « " + autre + " », ligne 1 : il manque la colonne « cles »"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.chemin);
    try {
      ResultatsExperience::Lire(c.chemin);
      ADD_FAILURE() << "accepté";
    } catch (const ErreurResultats& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
}
