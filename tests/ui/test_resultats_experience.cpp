// SPDX-License-Identifier: GPL-3.0-or-later
// The window of the results of an experiment: its charts (series, points,
// bands), the stopped cells grouped by their stop, the pictures saved as PNG
// and SVG, and the way in from the "Graphiques" tab.
#include <QAreaSeries>
#include <QChart>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QTest>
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
#include "modeles/resultats_connus.h"
#include "modeles/resultats_experience.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// Checks the results window on experiment CSVs, from the text of a file to the charts, the
// summary, the tree of stopped cells and the saved images. The fixture writes the given text,
// opens it and owns the resulting window; the tests then read the series and widgets back and
// compare them with figures worked out by hand. Files that are empty of rows, malformed, missing
// or cut short are covered as well, the captured messages telling a refusal from an accepted file.
// Two tests open windows under a parent instead, one through the button and its file dialog, the
// other to check placement and closing keys.
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

QList<QPointF> Points(QXYSeries* s) { return s->points(); }

// The number at a place of a text, read whatever the locale.
double Millimetres(const std::string& t, size_t debut) {
  double v = 0;
  // Reading stops at the first character that is not part of a number, so a unit may follow. If
  // there is no number, v stays 0 and the size checks fail.
  std::from_chars(t.data() + debut, t.data() + t.size(), v);
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// The window.

namespace {

// Fixture for windows without a parent, which the test must own. Each call of Ouvrir replaces the
// previous window, so a pointer from an earlier call is dead after the next one.
class FenetreResultatsTest : public ::testing::Test {
 protected:
  FenetreResultats* Ouvrir(const std::string& contenu, const char* nom = "grille.csv") {
    // The file name matters beyond the disk: it appears in the title and the summary, and its stem
    // starts the names of the charts.
    fenetre_.reset(OuvrirResultats(nullptr, Q(Ecrire(dossier, nom, contenu))));
    Traiter();
    return fenetre_.get();
  }

  // The curves of a chart, named, with their points.
  static std::vector<std::pair<QString, QList<QPointF>>> Courbes(GraphiqueResultats* g) {
    // Curves come in the chart's order, and bands are left out because a QAreaSeries is not a
    // QLineSeries.
    std::vector<std::pair<QString, QList<QPointF>>> r;
    for (QAbstractSeries* s : g->chart()->series())
      if (auto* l = qobject_cast<QLineSeries*>(s)) r.emplace_back(l->name(), l->points());
    return r;
  }

  DossierTemporaire dossier;
  CaptureBoites boites;
  // Declared last so that it is destroyed first, before the message capture and the folder.
  std::unique_ptr<FenetreResultats> fenetre_;
};

using Courbe = std::pair<QString, QList<QPointF>>;

}  // namespace

TEST_F(FenetreResultatsTest, GraphiquesDUnCsvConnu) {
  // A default-built QLocale is the current default, kept here to be put back. French is in force
  // just while the window opens, yet the tooltips read much later are still expected with decimal
  // commas.
  const QLocale avant;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  FenetreResultats* f = Ouvrir(Connu);
  // Restored before the first ASSERT, which would leave the function at once and let the French
  // default leak into other tests.
  QLocale::setDefault(avant);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->isWindow());
  EXPECT_EQ(f->windowTitle(), "Résultats d'expérience – grille.csv");
  // Nine rows of a grid of twelve cells.
  EXPECT_TRUE(f->Resume()->text().startsWith(
      "« grille.csv » est incomplet : 9 cellules sur 12 (2 nombres de clés × 3 ordres × 2 graines) ; 5 abouties, 4 arrêtées."))
      << f->Resume()->text().toStdString();

  const auto& g = f->Graphiques();
  ASSERT_EQ(g.size(), 5u);
  QStringList titres;
  for (GraphiqueResultats* v : g) titres << v->chart()->title();
  EXPECT_EQ(titres, QStringList({"Chargement des serveurs", "Nombre de serveurs", "Multicasts pour mille clés",
                                 "Corrections d'image pour mille clés", "Transformations du client qui converge"}));

  const QList<QPointF> a100_200 = {{100, 0}, {200, 0}};
  // Takes the points by value and gives them new heights. The list of y must hold at least one
  // value per point, since the iterator is not checked against its end.
  auto avec = [](QList<QPointF> x, std::initializer_list<double> y) {
    auto it = y.begin();
    for (QPointF& p : x) p.setY(*it++);
    return x;
  };
  // One list per chart, in the order of the titles. For random keys, rows with 30 and 40 servers
  // average 35. Their 2 and 4 multicasts average 3 for 100 keys, which is 30 for a thousand. In
  // the same way, 10 and 20 corrections by A average 15 and give 150.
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
    // Fatal on a mismatch, because the loop indexes the expected curves with the same k.
    ASSERT_EQ(courbes.size(), attendues[i].size());
    for (size_t k = 0; k < courbes.size(); ++k) {
      EXPECT_EQ(courbes[k].first, attendues[i][k].first);
      ASSERT_EQ(courbes[k].second.size(), attendues[i][k].second.size()) << k;
      for (qsizetype j = 0; j < courbes[k].second.size(); ++j) {
        EXPECT_DOUBLE_EQ(courbes[k].second[j].x(), attendues[i][k].second[j].x()) << k << " " << j;
        // The heights are computed means, such as 85.715 from 100 and 71.43, so a tiny rounding
        // error is allowed.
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
        // Strictly below the maximum: the highest and rightmost points must not sit on the edge of
        // the plot.
        EXPECT_LT(p.x(), x->max());
        EXPECT_LT(p.y(), y->max());
      }
  }

  // Under the mouse, a point tells its mean, its spread over the seeds and
  // the stopped cells of its key count, in the user's language.
  const struct {
    // The x values are mostly off the points: 205 and 190 must explain the point at 200, and 120
    // the one at 100. The first text also shows that a stopped cell can still count in a mean,
    // with two seeds averaged although one of the two cells stopped. In the last one, the
    // convergence mean has a single seed left.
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
    // Emitted by hand, without a real mouse. The same y of 50 serves for all the charts, since the
    // point is found from x.
    emit lignes[static_cast<qsizetype>(s.courbe)]->hovered(QPointF(s.x, 50), true);
    EXPECT_EQ(QToolTip::text().toStdString(), s.texte);
    emit lignes[static_cast<qsizetype>(s.courbe)]->hovered(QPointF(s.x, 50), false);
  }

  // The band of the load: from the least to the greatest value, one per order.
  std::vector<QAreaSeries*> bandes;
  for (QAbstractSeries* s : g[0]->chart()->series())
    if (auto* a = qobject_cast<QAreaSeries*>(s)) bandes.push_back(a);
  // Unlike the curves of a study, an order with a single seed has its band here too, reduced to
  // one point whose edges meet.
  ASSERT_EQ(bandes.size(), 3u);
  EXPECT_EQ(Points(bandes[0]->lowerSeries()), QList<QPointF>({{100, 60}, {200, 71.43}}));
  EXPECT_EQ(Points(bandes[0]->upperSeries()), QList<QPointF>({{100, 80}, {200, 100}}));
  EXPECT_EQ(Points(bandes[1]->lowerSeries()), QList<QPointF>({{100, 100}}));
  EXPECT_EQ(Points(bandes[2]->upperSeries()), QList<QPointF>({{100, 55.56}}));
  // The load is the one chart with bands; the spread of the others is told by their tooltips.
  for (size_t i = 1; i < g.size(); ++i)
    for (QAbstractSeries* s : g[i]->chart()->series()) EXPECT_EQ(qobject_cast<QAreaSeries*>(s), nullptr) << i;

  // The stopped cells, apart: how many, with which stop, which cells.
  EXPECT_EQ(f->TitreArrets()->text(), "Cellules arrêtées : 4 sur 9, 3 arrêts différents");
  QTreeWidget* t = f->Arrets();
  // One top-level item per distinct stop text. The 4 stopped cells split into 2, 1 and 1, the most
  // frequent stop first.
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
    // Below a stop, cells of the same key count and order share one line holding their number and
    // their seeds; seeds 1 and 2 are written as the range "1-2".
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
  // This header has 17 columns, without the three on convergence that the 20-column files carry,
  // so the fifth chart is not made.
  ASSERT_EQ(f->Graphiques().size(), 4u);
  // Servers 100, 96 and 98 average 98. Multicasts 30, 33 and 27 average 30 for 300 keys, which is
  // 100 for a thousand. The comparison is exact, and these results are whole numbers.
  EXPECT_EQ(Courbes(f->Graphiques()[1]), std::vector<Courbe>({{"croissant", {{300, 98}}}}));
  EXPECT_EQ(Courbes(f->Graphiques()[2]), std::vector<Courbe>({{"croissant", {{300, 100}}}}));
  EXPECT_EQ(f->TitreArrets()->text(), "Aucune cellule arrêtée.");
  EXPECT_EQ(f->Arrets()->topLevelItemCount(), 0);
}

TEST_F(FenetreResultatsTest, EnteteSeuleFenetreVide) {
  FenetreResultats* f = Ouvrir(Entete, "vide.csv");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(boites.Messages.isEmpty());
  EXPECT_EQ(f->Resume()->text(), "« vide.csv » : l'en-tête seul, aucune ligne de résultats.");
  // The number of charts follows the header and not the rows: with the convergence columns
  // present, all five are made, empty.
  ASSERT_EQ(f->Graphiques().size(), 5u);
  for (GraphiqueResultats* g : f->Graphiques()) {
    EXPECT_TRUE(g->chart()->series().isEmpty());
    const auto* x = static_cast<QValueAxis*>(g->chart()->axes(Qt::Horizontal).front());
    // Without any point to fit, the axis must still have a real length instead of collapsing to 0.
    EXPECT_GE(x->max(), 100);
  }
  EXPECT_EQ(f->TitreArrets()->text(), "Aucune cellule dans ce fichier.");
}

TEST_F(FenetreResultatsTest, FichierMalFormeUneBoiteEtPasDeFenetre) {
  // The short row ends with a line break, so it counts as a complete but wrong line and the whole
  // file is refused. An unfinished last line is treated differently, as GrilleEntiereOuCoupee
  // shows.
  const std::filesystem::path p = Ecrire(dossier, "abime.csv", Entete + "100,aleatoires,1,30\n");
  EXPECT_EQ(OuvrirResultats(nullptr, Q(p)), nullptr);
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_EQ(boites.Messages[0], "Fichier « " + Q(p) + " », ligne 2 : 4 champs au lieu de 20.");
  boites.Messages.clear();
  // A file that cannot be opened gets its own message, of which just the beginning is compared.
  EXPECT_EQ(OuvrirResultats(nullptr, Q(dossier / "absent.csv")), nullptr);
  ASSERT_EQ(boites.Messages.size(), 1);
  EXPECT_TRUE(boites.Messages[0].startsWith("Le fichier « " + Q(dossier / "absent.csv") + " » ne peut pas être ouvert"));
  // Hidden windows are listed too, so a window built before the error was found would be caught
  // here.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<FenetreResultats*>(w), nullptr);
}

TEST_F(FenetreResultatsTest, ImagesEnregistreesEnPngEtSvg) {
  FenetreResultats* f = Ouvrir(Connu);
  ASSERT_NE(f, nullptr);
  // The images are compared with the size of each chart on screen, so the window needs a real
  // layout first.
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
    // The eight bytes of the PNG signature: the extension of the path alone chose the format.
    EXPECT_EQ(LireOctets(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The PNG doubles the chart's size in both directions, whereas the SVG below keeps it.
    EXPECT_EQ(QImage(Q(png)).size(), g->size() * 2);

    const std::filesystem::path svg = dossier / (g->Nom() + ".svg").toStdString().c_str();
    ASSERT_TRUE(g->Enregistrer(Q(svg)));
    const std::string texte = LireOctets(svg);
    EXPECT_NE(texte.find("<svg"), std::string::npos);
    // The viewBox counts in pixels of the chart, while the width and height attributes are in
    // millimetres.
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
    // The 7 and 8 skip the attribute name, the equals sign and the quote. A chart 500 pixels wide
    // should give about 132.29 mm, since 132.29 / 25.4 * 96 is 500.
    EXPECT_NEAR(Millimetres(texte, w + 7) / 25.4 * 96, g->width(), 0.01);
    EXPECT_NEAR(Millimetres(texte, h + 8) / 25.4 * 96, g->height(), 0.01);
    // The first character that is not part of the number must be where "mm" begins, so the unit
    // follows with nothing in between.
    EXPECT_EQ(texte.substr(w + 7).find("mm\""), texte.substr(w + 7).find_first_not_of("0123456789."));
    EXPECT_TRUE(boites.Messages.isEmpty());

    // A folder that does not exist: the box names the file, for both formats.
    for (const char* nom : {"image.png", "image.svg"}) {
      // Saving does not create the folder: it returns false and raises one message.
      const QString ailleurs = Q(dossier / "absent" / nom);
      EXPECT_FALSE(g->Enregistrer(ailleurs));
      ASSERT_EQ(boites.Messages.size(), 1);
      EXPECT_EQ(boites.Messages[0], "L'image n'a pas pu être enregistrée dans « " + ailleurs + " ».");
      // Emptied because the next chart expects no message after its two successful saves.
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
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the dialog looks for it.
  std::ofstream(p, std::ios::binary) << Connu;
  ui.PageControl1->setCurrentWidget(ui.TabSheet7);
  Traiter();
  EXPECT_TRUE(bouton->isVisible());
  // Over the lower right corner of the curve, outside its picture.
  EXPECT_FALSE(ui.Chart1->isAncestorOf(bouton));
  // The chart's rectangle is brought into the tab's coordinates to be compared with the button's
  // geometry.
  const QRect courbe(ui.Chart1->mapTo(ui.TabSheet7, QPoint(0, 0)), ui.Chart1->size());
  EXPECT_TRUE(courbe.contains(bouton->geometry())) << courbe.bottom() << " " << bouton->geometry().bottom();
  EXPECT_GT(bouton->geometry().left(), courbe.center().x());
  EXPECT_GT(bouton->geometry().top(), courbe.center().y());

  bool choisi = false;
  // The click further down does not return while the file dialog is open, so this watcher has to
  // be in place before it. It answers false until a QFileDialog is the active modal window.
  Surveillance choisir([&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) return false;
    d->selectFile(Q(p));
    // Queued, so that the dialog closes from its own event loop once this function has returned.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    choisi = true;
    return true;
  });
  const bool natifs = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
  // A native dialog belongs to the system and could not be driven through QFileDialog's methods.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  bouton->click();
  Traiter();
  // Put back before the ASSERT below, which could leave the function and keep the setting for
  // later tests.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, natifs);
  ASSERT_TRUE(choisi);
  FenetreResultats* r = f->findChild<FenetreResultats*>();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(r->Resultats().NbCellules(), 9);
  EXPECT_TRUE(boites.Messages.isEmpty());
  r->close();
  Traiter();
  // Deletions asked for with deleteLater() are carried out here explicitly, so the next line can
  // check that closing the window destroyed it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(f->findChild<FenetreResultats*>(), nullptr);
}

TEST_F(FenetreResultatsTest, EnCascadeSurLaFenetreEtFermeesAuClavier) {
  QWidget principale;
  principale.setGeometry(40, 40, 700, 450);
  principale.show();
  Traiter();
  const QString csv = Q(Ecrire(dossier, "grille.csv", Connu));
  // A QPointer turns null when its window is destroyed, so it can still be tested after the window
  // is closed. Windows that remain are deleted with their parent at the end of the test.
  QPointer<FenetreResultats> a = OuvrirResultats(&principale, csv);
  QPointer<FenetreResultats> b = OuvrirResultats(&principale, csv);
  Traiter();
  ASSERT_TRUE(a && b);
  // Over the main window, not at the corner of the screen, each new one a
  // step further.
  EXPECT_TRUE(principale.frameGeometry().contains(a->frameGeometry().topLeft())) << a->frameGeometry().x();
  // Each window opens 28 pixels further right and down than the one before.
  EXPECT_EQ(b->frameGeometry().topLeft() - a->frameGeometry().topLeft(), QPoint(28, 28));
  // Escape and Ctrl+W close them.
  QTest::keyClick(b, Qt::Key_Escape);
  Traiter();
  // Closing may destroy the window or just hide it; both count as closed.
  EXPECT_TRUE(!b || !b->isVisible());
  // Activated first, since a keyboard shortcut goes to the active window and the other one was
  // opened last.
  a->activateWindow();
  Traiter();
  QTest::keyClick(a, Qt::Key_W, Qt::ControlModifier);
  Traiter();
  EXPECT_TRUE(!a || !a->isVisible());
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

// A grid whole, cut short between two lines, or in the middle of one (a grid
// stopped while it wrote).
TEST_F(FenetreResultatsTest, GrilleEntiereOuCoupee) {
  // Two key counts, one order and two seeds make a full grid of four cells. The last row is a
  // stopped cell: its three convergence fields are empty and its status holds the text of the
  // stop.
  const std::string lignes[] = {
      "100,aleatoires,1,30,80.00,2,1,1,10,1,11,50,9,9,9,9,5,40,30,ok\n",
      "100,aleatoires,2,40,60.00,4,2,2,20,3,23,60,9,9,9,9,7,50,32,ok\n",
      "200,aleatoires,1,50,100.00,0,0,0,30,0,30,70,9,9,9,9,9,150,40,ok\n",
      "200,aleatoires,2,70,71.43,10,5,5,40,2,42,80,9,9,9,9,,,,Débordement arbre\n",
  };
  const std::string entiere = Entete + lignes[0] + lignes[1] + lignes[2] + lignes[3];
  // The second file ends cleanly after three rows; the third breaks off inside the fourth, which
  // is dropped, so both give 3 cells out of 4. The last one has its four rows but had begun a
  // third key count, so the size of the grid is unknown and the summary says "sur plus".
  const struct {
    std::string contenu;
    const char* resume;
  } cas[] = {
      {entiere, "« g.csv » : 4 cellules (2 nombres de clés × 1 ordre × 2 graines)"},
      {Entete + lignes[0] + lignes[1] + lignes[2], "« g.csv » est incomplet : 3 cellules sur 4 "},
      {Entete + lignes[0] + lignes[1] + lignes[2] + "200,aleatoires,2,70,71", "« g.csv » est incomplet : 3 cellules sur 4 "},
      {Entete + lignes[0] + lignes[1] + lignes[2] + lignes[3] + "300,alea", "« g.csv » est incomplet : 4 cellules sur plus "},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.resume);
    FenetreResultats* f = Ouvrir(c.contenu, "g.csv");
    ASSERT_NE(f, nullptr) << boites.Messages.join("\n").toStdString();
    EXPECT_TRUE(f->Resume()->text().startsWith(QString::fromUtf8(c.resume))) << f->Resume()->text().toStdString();
  }
  // A file cut short is reported in the summary, not in a message box.
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(FenetreResultatsTest, AlgorithmesAEtBAuxMarquesDistinctes) {
  FenetreResultats* f = Ouvrir(Connu);
  ASSERT_NE(f, nullptr);
  GraphiqueResultats* corrections = f->Graphiques()[3];
  ASSERT_EQ(corrections->chart()->title(), "Corrections d'image pour mille clés");
  int a = 0, b = 0;
  for (QAbstractSeries* s : corrections->chart()->series()) {
    auto* l = qobject_cast<QLineSeries*>(s);
    // Fatal for a series that is not a line, which also shows that this chart has no band.
    ASSERT_TRUE(l);
    if (l->name().endsWith(", A")) {
      ++a;
      // A's curves show the ordinary points of the series, while B's replace them with a marker
      // image, so the two can be told apart without relying on colour.
      EXPECT_TRUE(l->lightMarker().isNull()) << l->name().toStdString();
      EXPECT_TRUE(l->pointsVisible());
    } else if (l->name().endsWith(", B")) {
      ++b;
      EXPECT_FALSE(l->lightMarker().isNull()) << l->name().toStdString();
    }
  }
  // Without this check, names matching neither ending would leave both counts at 0 and the
  // equality below would still pass.
  EXPECT_GT(a, 0);
  EXPECT_EQ(a, b);
}
