// The results of an experiment: the CSV read and summed per order and key
// count, its malformed forms refused with the file and the line, the charts
// of its window (series, points, bands), the stopped cells grouped by their
// stop, the pictures saved as PNG and SVG, and the way in from the
// "Graphiques" tab.
#include <QAreaSeries>
#include <QChart>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QToolButton>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QValueAxis>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "commun_ui.h"
#include "ui/fenetre_resultats.h"
#include "ui/graphiques.h"
#include "modeles/resultats_experience.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

const std::string Entete =
    "cles,ordre,graine,serveurs,chargement,multicast,impasses,nils,algo_a,algo_b,transformations,"
    "noeuds_transferes,noeuds_client1,noeuds_client2,noeuds_client3,noeuds_client4,"
    "conv_transformations,conv_derniere_cle,conv_noeuds,statut\n";

// Nine cells over two key counts, three orders and two seeds: a search that
// stopped after a complete execution (its execution measures count), a stop
// text quoted with a comma and quotes, two cells stopped during the
// execution (no measure at all), and an order written before another.
const std::string Connu = Entete +
    "100,aleatoires,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n"
    "100,aleatoires,2,40,60.00,4,2,2,20,3,23,60,9,9,9,9,7,50,32,ok\n"
    "200,decroissant,1,,,,,,,,,,,,,,,,,max d'intervalles dépassé!!!\n"
    "200,aleatoires,1,50,100.00,0,0,0,30,0,30,70,9,9,9,9,9,150,40,ok\n"
    "200,aleatoires,2,70,71.43,10,5,5,40,2,42,80,9,9,9,9,,,,Débordement arbre\n"
    "100,croissant,1,25,100.00,5,0,5,50,5,55,90,9,9,9,9,11,99,20,ok\n"
    "100,croissant,2,,,,,,,,,,,,,,,,,\"texte, avec \"\"guillemets\"\"\"\n"
    "200,decroissant,2,,,,,,,,,,,,,,,,,max d'intervalles dépassé!!!\n"
    "100,decroissant,1,45,55.56,0,0,0,0,0,0,0,1,1,1,1,3,0,44,ok\n";

std::filesystem::path Ecrire(const DossierTemporaire& d, const char* nom, const std::string& contenu) {
  const std::filesystem::path p = d / nom;
  std::ofstream(p, std::ios::binary) << contenu;
  return p;
}

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Mean, least, greatest and count of a measure.
struct Attendu {
  double Moyenne, Min, Max;
  int N;
};

void Comparer(const Resume& r, const Attendu& a) {
  EXPECT_EQ(r.N, a.N);
  EXPECT_NEAR(r.Moyenne, a.Moyenne, 1e-9);
  EXPECT_NEAR(r.Min, a.Min, 1e-9);
  EXPECT_NEAR(r.Max, a.Max, 1e-9);
}

QList<QPointF> Points(QXYSeries* s) { return s->points(); }

// The number at a place of a text, read whatever the locale.
double Millimetres(const std::string& t, size_t debut) {
  double v = 0;
  std::from_chars(t.data() + debut, t.data() + t.size(), v);
  return v;
}

}  // namespace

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
  const struct {
    int ordre, cles, cellules, arretees;
    Attendu chargement, serveurs, multicasts, algoA, algoB, conv;
  } cas[] = {
      {0, 100, 2, 0, {70, 60, 80, 2}, {35, 30, 40, 2}, {30, 20, 40, 2}, {150, 100, 200, 2}, {20, 10, 30, 2}, {6, 5, 7, 2}},
      {0, 200, 2, 1, {85.715, 71.43, 100, 2}, {60, 50, 70, 2}, {25, 0, 50, 2}, {175, 150, 200, 2}, {5, 0, 10, 2}, {9, 9, 9, 1}},
      {1, 100, 2, 1, {100, 100, 100, 1}, {25, 25, 25, 1}, {50, 50, 50, 1}, {500, 500, 500, 1}, {50, 50, 50, 1}, {11, 11, 11, 1}},
      {2, 100, 1, 0, {55.56, 55.56, 55.56, 1}, {45, 45, 45, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {3, 3, 3, 1}},
  };
  size_t vus[3] = {0, 0, 0};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::to_string(c.ordre) + " / " + std::to_string(c.cles));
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
  for (size_t o = 0; o < 3; ++o) EXPECT_EQ(vus[o], r.Series()[o].Points.size()) << o;

  // The stops, in the order of their first row, with their cells.
  ASSERT_EQ(r.Arrets().size(), 3u);
  EXPECT_EQ(r.Arrets()[0].Statut, "max d'intervalles dépassé!!!");
  EXPECT_EQ(r.Arrets()[1].Statut, "Débordement arbre");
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
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(dans[k], r.Arrets()[k].Cellules.size()) << k;
}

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
  EXPECT_EQ(r.NbCellules(), 2);
  EXPECT_EQ(r.NbArretees(), 0);
  ASSERT_EQ(r.Series().size(), 1u);
  EXPECT_EQ(r.Series()[0].Ordre, 1);
  ASSERT_EQ(r.Series()[0].Points.size(), 1u);
  const PointResultats& p = r.Series()[0].Points[0];
  Comparer(p.De(Mesure::Chargement), {77.64, 77.16, 78.12, 2});
  Comparer(p.De(Mesure::MulticastsParMille), {200, 198, 202, 2});
  Comparer(p.De(Mesure::AlgoBParMille), {6, 4, 8, 2});
  EXPECT_EQ(p.De(Mesure::ConvTransformations).N, 0);
}

TEST(ResultatsExperience, FichiersMalFormesRefusesAvecLeFichierEtLaLigne) {
  const std::string ligneOk = "100,aleatoires,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n";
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
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
}

TEST(ResultatsExperience, FichierAbsentOuDossier) {
  DossierTemporaire d;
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

// ---------------------------------------------------------------------------
// The window.

namespace {

class FenetreResultatsTest : public ::testing::Test {
 protected:
  FenetreResultats* Ouvrir(const std::string& contenu, const char* nom = "grille.csv") {
    fenetre_.reset(OuvrirResultats(nullptr, Q(Ecrire(dossier, nom, contenu))));
    Traiter();
    return fenetre_.get();
  }

  // The curves of a chart, named, with their points.
  static std::vector<std::pair<QString, QList<QPointF>>> Courbes(GraphiqueResultats* g) {
    std::vector<std::pair<QString, QList<QPointF>>> r;
    for (QAbstractSeries* s : g->chart()->series())
      if (auto* l = qobject_cast<QLineSeries*>(s)) r.emplace_back(l->name(), l->points());
    return r;
  }

  DossierTemporaire dossier;
  CaptureBoites boites;
  std::unique_ptr<FenetreResultats> fenetre_;
};

using Courbe = std::pair<QString, QList<QPointF>>;

}  // namespace

TEST_F(FenetreResultatsTest, GraphiquesDUnCsvConnu) {
  const QLocale avant;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  FenetreResultats* f = Ouvrir(Connu);
  QLocale::setDefault(avant);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->isWindow());
  EXPECT_EQ(f->windowTitle(), "Résultats d'expérience – grille.csv");
  EXPECT_TRUE(f->Resume()->text().startsWith(
      "« grille.csv » : 9 cellules (2 nombres de clés × 3 ordres × 2 graines) ; 5 abouties, 4 arrêtées."))
      << f->Resume()->text().toStdString();

  const auto& g = f->Graphiques();
  ASSERT_EQ(g.size(), 5u);
  QStringList titres;
  for (GraphiqueResultats* v : g) titres << v->chart()->title();
  EXPECT_EQ(titres, QStringList({"Chargement des serveurs", "Nombre de serveurs", "Multicasts pour mille clés",
                                 "Corrections d'image pour mille clés", "Transformations du client qui converge"}));

  const QList<QPointF> a100_200 = {{100, 0}, {200, 0}};
  auto avec = [](QList<QPointF> x, std::initializer_list<double> y) {
    auto it = y.begin();
    for (QPointF& p : x) p.setY(*it++);
    return x;
  };
  const std::vector<Courbe> attendues[] = {
      {{"aléatoires", avec(a100_200, {70, 85.715})}, {"croissant", {{100, 100}}}, {"décroissant", {{100, 55.56}}}},
      {{"aléatoires", avec(a100_200, {35, 60})}, {"croissant", {{100, 25}}}, {"décroissant", {{100, 45}}}},
      {{"aléatoires", avec(a100_200, {30, 25})}, {"croissant", {{100, 50}}}, {"décroissant", {{100, 0}}}},
      {{"aléatoires, A", avec(a100_200, {150, 175})},
       {"aléatoires, B", avec(a100_200, {20, 5})},
       {"croissant, A", {{100, 500}}},
       {"croissant, B", {{100, 50}}},
       {"décroissant, A", {{100, 0}}},
       {"décroissant, B", {{100, 0}}}},
      {{"aléatoires", avec(a100_200, {6, 9})}, {"croissant", {{100, 11}}}, {"décroissant", {{100, 3}}}},
  };
  for (size_t i = 0; i < g.size(); ++i) {
    SCOPED_TRACE(titres[static_cast<qsizetype>(i)].toStdString());
    const auto courbes = Courbes(g[i]);
    ASSERT_EQ(courbes.size(), attendues[i].size());
    for (size_t k = 0; k < courbes.size(); ++k) {
      EXPECT_EQ(courbes[k].first, attendues[i][k].first);
      ASSERT_EQ(courbes[k].second.size(), attendues[i][k].second.size()) << k;
      for (qsizetype j = 0; j < courbes[k].second.size(); ++j) {
        EXPECT_DOUBLE_EQ(courbes[k].second[j].x(), attendues[i][k].second[j].x()) << k << " " << j;
        EXPECT_NEAR(courbes[k].second[j].y(), attendues[i][k].second[j].y(), 1e-9) << k << " " << j;
      }
    }
    // Every point inside the axes.
    const auto* x = static_cast<QValueAxis*>(g[i]->chart()->axes(Qt::Horizontal).front());
    const auto* y = static_cast<QValueAxis*>(g[i]->chart()->axes(Qt::Vertical).front());
    EXPECT_EQ(x->min(), 0);
    EXPECT_EQ(y->min(), 0);
    for (const Courbe& c : courbes)
      for (const QPointF& p : c.second) {
        EXPECT_LT(p.x(), x->max());
        EXPECT_LT(p.y(), y->max());
      }
  }

  // Under the mouse, a point tells its mean, its spread over the seeds and
  // the stopped cells of its key count, in the user's language.
  const struct {
    size_t graphique, courbe;
    double x;
    const char* texte;
  } survols[] = {
      {0, 0, 205, "200 clés, aléatoires\nmoyenne 85,72 sur 2 graines (de 71,43 à 100,00)\n1 cellule arrêtée sur 2"},
      {0, 0, 120, "100 clés, aléatoires\nmoyenne 70,00 sur 2 graines (de 60,00 à 80,00)"},
      {3, 3, 100, "100 clés, croissant, B\nmoyenne 50,00 sur 1 graine\n1 cellule arrêtée sur 2"},
      {4, 0, 190, "200 clés, aléatoires\nmoyenne 9,00 sur 1 graine\n1 cellule arrêtée sur 2"},
  };
  for (const auto& s : survols) {
    QList<QLineSeries*> lignes;
    for (QAbstractSeries* a : g[s.graphique]->chart()->series())
      if (auto* l = qobject_cast<QLineSeries*>(a)) lignes << l;
    ASSERT_LT(s.courbe, static_cast<size_t>(lignes.size()));
    emit lignes[static_cast<qsizetype>(s.courbe)]->hovered(QPointF(s.x, 50), true);
    EXPECT_EQ(QToolTip::text().toStdString(), s.texte);
    emit lignes[static_cast<qsizetype>(s.courbe)]->hovered(QPointF(s.x, 50), false);
  }

  // The band of the load: from the least to the greatest value, one per order.
  std::vector<QAreaSeries*> bandes;
  for (QAbstractSeries* s : g[0]->chart()->series())
    if (auto* a = qobject_cast<QAreaSeries*>(s)) bandes.push_back(a);
  ASSERT_EQ(bandes.size(), 3u);
  EXPECT_EQ(Points(bandes[0]->lowerSeries()), QList<QPointF>({{100, 60}, {200, 71.43}}));
  EXPECT_EQ(Points(bandes[0]->upperSeries()), QList<QPointF>({{100, 80}, {200, 100}}));
  EXPECT_EQ(Points(bandes[1]->lowerSeries()), QList<QPointF>({{100, 100}}));
  EXPECT_EQ(Points(bandes[2]->upperSeries()), QList<QPointF>({{100, 55.56}}));
  for (size_t i = 1; i < g.size(); ++i)
    for (QAbstractSeries* s : g[i]->chart()->series()) EXPECT_EQ(qobject_cast<QAreaSeries*>(s), nullptr) << i;

  // The stopped cells, apart: how many, with which stop, which cells.
  EXPECT_EQ(f->TitreArrets()->text(), "Cellules arrêtées : 4 sur 9, 3 arrêts différents");
  QTreeWidget* t = f->Arrets();
  ASSERT_EQ(t->topLevelItemCount(), 3);
  const struct {
    const char* arret;
    const char* nombre;
    std::vector<QStringList> cellules;
  } arrets[] = {
      {"max d'intervalles dépassé!!!", "2", {{"200 clés, décroissant", "2", "1-2"}}},
      {"Débordement arbre", "1", {{"200 clés, aléatoires", "1", "2"}}},
      {"texte, avec \"guillemets\"", "1", {{"100 clés, croissant", "1", "2"}}},
  };
  for (int i = 0; i < 3; ++i) {
    const QTreeWidgetItem* a = t->topLevelItem(i);
    EXPECT_EQ(a->text(0), arrets[i].arret);
    EXPECT_EQ(a->text(1), arrets[i].nombre);
    ASSERT_EQ(a->childCount(), static_cast<int>(arrets[i].cellules.size()));
    for (int k = 0; k < a->childCount(); ++k)
      EXPECT_EQ(QStringList({a->child(k)->text(0), a->child(k)->text(1), a->child(k)->text(2)}),
                arrets[i].cellules[static_cast<size_t>(k)]);
  }
}

TEST_F(FenetreResultatsTest, SansConvergenceNiArret) {
  const std::string csv =
      "cles,ordre,graine,serveurs,chargement,multicast,impasses,nils,algo_a,algo_b,transformations,"
      "noeuds_transferes,noeuds_client1,noeuds_client2,noeuds_client3,noeuds_client4,statut\n"
      "300,croissant,1,100,75.00,30,0,30,240,3,243,900,60,60,60,60,ok\n"
      "300,croissant,2,96,78.13,33,0,33,250,6,256,910,61,61,61,61,ok\n"
      "300,croissant,3,98,76.53,27,0,27,230,0,230,880,62,62,62,62,ok\n";
  FenetreResultats* f = Ouvrir(csv);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Graphiques().size(), 4u);
  EXPECT_EQ(Courbes(f->Graphiques()[1]), std::vector<Courbe>({{"croissant", {{300, 98}}}}));
  EXPECT_EQ(Courbes(f->Graphiques()[2]), std::vector<Courbe>({{"croissant", {{300, 100}}}}));
  EXPECT_EQ(f->TitreArrets()->text(), "Aucune cellule arrêtée.");
  EXPECT_EQ(f->Arrets()->topLevelItemCount(), 0);
}

TEST_F(FenetreResultatsTest, EnteteSeuleFenetreVide) {
  FenetreResultats* f = Ouvrir(Entete, "vide.csv");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(boites.Messages.isEmpty());
  EXPECT_EQ(f->Resume()->text(), "« vide.csv » : aucune cellule.");
  ASSERT_EQ(f->Graphiques().size(), 5u);
  for (GraphiqueResultats* g : f->Graphiques()) {
    EXPECT_TRUE(g->chart()->series().isEmpty());
    const auto* x = static_cast<QValueAxis*>(g->chart()->axes(Qt::Horizontal).front());
    EXPECT_GE(x->max(), 100);
  }
  EXPECT_EQ(f->TitreArrets()->text(), "Aucune cellule dans ce fichier.");
}

TEST_F(FenetreResultatsTest, FichierMalFormeUneBoiteEtPasDeFenetre) {
  const std::filesystem::path p = Ecrire(dossier, "abime.csv", Entete + "100,aleatoires,1,30\n");
  EXPECT_EQ(OuvrirResultats(nullptr, Q(p)), nullptr);
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_EQ(boites.Messages[0], "Fichier « " + Q(p) + " », ligne 2 : 4 champs au lieu de 20.");
  boites.Messages.clear();
  EXPECT_EQ(OuvrirResultats(nullptr, Q(dossier / "absent.csv")), nullptr);
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_TRUE(boites.Messages[0].startsWith("Le fichier « " + Q(dossier / "absent.csv") + " » ne peut pas être ouvert"));
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<FenetreResultats*>(w), nullptr);
}

TEST_F(FenetreResultatsTest, ImagesEnregistreesEnPngEtSvg) {
  FenetreResultats* f = Ouvrir(Connu);
  ASSERT_NE(f, nullptr);
  f->resize(1100, 900);
  Traiter();
  for (GraphiqueResultats* g : f->Graphiques()) {
    SCOPED_TRACE(g->Nom().toStdString());
    QStringList menu;
    for (QAction* a : g->MenuImage()->actions()) menu << a->text();
    EXPECT_EQ(menu, QStringList({"Enregistrer l'image en PNG…", "Enregistrer l'image en SVG…"}));
    EXPECT_EQ(g->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(g->Nom().startsWith("grille_"));
    ASSERT_GT(g->width(), 100);

    const std::filesystem::path png = dossier / (g->Nom() + ".png").toStdString().c_str();
    ASSERT_TRUE(g->Enregistrer(Q(png)));
    EXPECT_EQ(LireOctets(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(QImage(Q(png)).size(), g->size() * 2);

    const std::filesystem::path svg = dossier / (g->Nom() + ".svg").toStdString().c_str();
    ASSERT_TRUE(g->Enregistrer(Q(svg)));
    const std::string texte = LireOctets(svg);
    EXPECT_NE(texte.find("<svg"), std::string::npos);
    EXPECT_NE(texte.find(QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(g->width()).arg(g->height()).toStdString()),
              std::string::npos);
    EXPECT_NE(texte.find(g->chart()->title().toHtmlEscaped().toStdString()), std::string::npos);
    QSvgRenderer lecteur(Q(svg));
    EXPECT_TRUE(lecteur.isValid());
    EXPECT_EQ(lecteur.viewBox(), QRect(QPoint(0, 0), g->size()));
    // Its width and height in millimetres, at 96 dots per inch: the size
    // of the chart on the screen.
    const size_t w = texte.find("width=\""), h = texte.find("height=\"");
    ASSERT_NE(w, std::string::npos);
    ASSERT_NE(h, std::string::npos);
    EXPECT_NEAR(Millimetres(texte, w + 7) / 25.4 * 96, g->width(), 0.01);
    EXPECT_NEAR(Millimetres(texte, h + 8) / 25.4 * 96, g->height(), 0.01);
    EXPECT_EQ(texte.substr(w + 7).find("mm\""), texte.substr(w + 7).find_first_not_of("0123456789."));
    EXPECT_TRUE(boites.Messages.isEmpty());

    // A folder that does not exist: the box names the file, for both formats.
    for (const char* nom : {"image.png", "image.svg"}) {
      const QString ailleurs = Q(dossier / "absent" / nom);
      EXPECT_FALSE(g->Enregistrer(ailleurs));
      ASSERT_EQ(boites.Messages.size(), 1);
      EXPECT_EQ(boites.Messages[0], "L'image n'a pas pu être enregistrée dans « " + ailleurs + " ».");
      boites.Messages.clear();
    }
  }
}

// The button of the "Graphiques" tab asks for a CSV and opens its window.
TEST_F(FenetreTest, OngletGraphiquesOuvreDesResultats) {
  auto* bouton = ui.TabSheet7->findChild<QToolButton*>("BoutonResultats");
  ASSERT_NE(bouton, nullptr);
  EXPECT_EQ(bouton->text(), "Ouvrir des résultats d'expérience…");
  const std::filesystem::path p = dossier / "grille.csv";
  std::ofstream(p, std::ios::binary) << Connu;
  ui.PageControl1->setCurrentWidget(ui.TabSheet7);
  Traiter();
  EXPECT_TRUE(bouton->isVisible());
  // Over the lower right corner of the curve, outside its picture.
  EXPECT_FALSE(ui.Chart1->isAncestorOf(bouton));
  const QRect courbe(ui.Chart1->mapTo(ui.TabSheet7, QPoint(0, 0)), ui.Chart1->size());
  EXPECT_TRUE(courbe.contains(bouton->geometry())) << courbe.bottom() << " " << bouton->geometry().bottom();
  EXPECT_GT(bouton->geometry().left(), courbe.center().x());
  EXPECT_GT(bouton->geometry().top(), courbe.center().y());

  bool choisi = false;
  Surveillance choisir([&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) return false;
    d->selectFile(Q(p));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    choisi = true;
    return true;
  });
  const bool natifs = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  bouton->click();
  Traiter();
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, natifs);
  ASSERT_TRUE(choisi);
  FenetreResultats* r = f->findChild<FenetreResultats*>();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(r->Resultats().NbCellules(), 9);
  EXPECT_TRUE(boites.Messages.isEmpty());
  r->close();
  Traiter();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(f->findChild<FenetreResultats*>(), nullptr);
}
