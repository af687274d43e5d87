// SPDX-License-Identifier: GPL-3.0-or-later
// The results window on the CSV of studies: its charts drawn from the study
// model (curves, band, logarithmic axes), the points explained under the
// mouse, the convergence table, the pictures saved, a real study of the
// console, a file of neither kind, and a CSV dropped on the main window.
#include <QAreaSeries>
#include <QChart>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMimeData>
#include <QSvgRenderer>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <QValueAxis>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "commun_ui.h"
#include "modeles/etudes_connues.h"
#include "modeles/resultats_connus.h"
#include "ui/boites.h"
#include "ui/fenetre_resultats.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// Opens study CSV files in the results window and compares what is shown with the study model and
// with known figures. A fixture writes the file, opens it without a parent and owns the window,
// while message boxes are captured so that a refusal can be read as text. Small helpers pick the
// curves out of a chart and read the range of either kind of axis. One test has the console
// program produce its file; the last one goes through drop events on the main window, which then
// holds the results windows as its children.
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Keeps the chart's order and leaves out the bands: a QAreaSeries is not a QLineSeries, and its
// two edges are not listed as series of the chart. Index k here is therefore the model's curve k.
QList<QLineSeries*> Lignes(GraphiqueResultats* g) {
  QList<QLineSeries*> r;
  for (QAbstractSeries* s : g->chart()->series())
    if (auto* l = qobject_cast<QLineSeries*>(s)) r << l;
  return r;
}

// The range of an axis, linear or logarithmic.
std::pair<double, double> Etendue(QAbstractAxis* a) {
  // Neither axis class derives from the other, so each cast is tried in turn. An axis of another
  // kind gives the empty range 0 to 0.
  if (auto* l = qobject_cast<QLogValueAxis*>(a)) return {l->min(), l->max()};
  auto* v = qobject_cast<QValueAxis*>(a);
  return v ? std::make_pair(v->min(), v->max()) : std::make_pair(0.0, 0.0);
}

// Fixture for results windows opened without a main window; the file, the captured messages and
// the window last as long as one test.
class FenetreEtudeTest : public ::testing::Test {
 protected:
  FenetreResultats* Ouvrir(const std::filesystem::path& p) {
    // The new window is built before reset() destroys the previous one. When opening is refused,
    // the pointer ends up null and the caller receives null.
    fenetre_.reset(OuvrirResultats(nullptr, Q(p)));
    Traiter();
    return fenetre_.get();
  }

  DossierTemporaire dossier;
  CaptureBoites boites;
  // Declared last, hence destroyed first: the window goes while the folder and the message capture
  // still exist.
  std::unique_ptr<FenetreResultats> fenetre_;
};

}  // namespace

TEST_F(FenetreEtudeTest, GraphiquesDuModele) {
  FenetreResultats* f = Ouvrir(Ecrire(dossier, "etude.csv", EtudeConnue));
  ASSERT_NE(f, nullptr) << boites.Messages.join("\n").toStdString();
  EXPECT_TRUE(boites.Messages.isEmpty());
  EXPECT_EQ(f->Sorte(), SorteResultats::Etude);
  EXPECT_EQ(f->windowTitle(), "Résultats d'étude – etude.csv");
  EXPECT_TRUE(f->Resume()->text().startsWith("« etude.csv » : 3 études (2 capacités, 2 graines), 7 lignes.\n"
                                             "Une courbe par capacité ;"))
      << f->Resume()->text().toStdString();
  // The title of the stopped cells belongs to experiments; a study's window has none.
  EXPECT_EQ(f->TitreArrets(), nullptr);

  // The charts and their curves are the model's, name for name and point
  // for point.
  const auto& modele = f->Etude().Graphiques();
  // The model is taken from the window itself, so this loop checks the drawing and not the
  // calculation. The literal figures after it, for the band, the tooltips and the table, check the
  // numbers.
  const auto& g = f->Graphiques();
  // Fatal on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(g.size(), modele.size());
  for (size_t i = 0; i < g.size(); ++i) {
    SCOPED_TRACE(modele[i].Titre);
    EXPECT_EQ(g[i]->chart()->title(), Texte(modele[i].Titre));
    EXPECT_EQ(g[i]->Nom(), "etude_" + Texte(modele[i].Nom));
    const QList<QLineSeries*> lignes = Lignes(g[i]);
    ASSERT_EQ(static_cast<size_t>(lignes.size()), modele[i].Courbes.size());
    for (size_t k = 0; k < modele[i].Courbes.size(); ++k) {
      const CourbeEtude& c = modele[i].Courbes[k];
      QLineSeries* l = lignes[static_cast<qsizetype>(k)];
      EXPECT_EQ(l->name(), Texte(c.Nom));
      EXPECT_EQ(l->pen().style(), c.Tirets ? Qt::DashLine : Qt::SolidLine);
      ASSERT_EQ(static_cast<size_t>(l->count()), c.Points.size());
      for (size_t j = 0; j < c.Points.size(); ++j) {
        // Compared without tolerance: the coordinates must reach the chart as the very same
        // doubles.
        EXPECT_EQ(l->at(static_cast<int>(j)).x(), c.Points[j].X);
        EXPECT_EQ(l->at(static_cast<int>(j)).y(), c.Points[j].Y);
      }
      // A curve kept out of the legend still has its marker, which must be hidden.
      for (QLegendMarker* m : g[i]->chart()->legend()->markers(l)) EXPECT_EQ(m->isVisible(), c.EnLegende);
    }
    // Linear axes here, on the model's ranges.
    const auto* x = qobject_cast<QValueAxis*>(g[i]->chart()->axes(Qt::Horizontal).front());
    const auto* y = qobject_cast<QValueAxis*>(g[i]->chart()->axes(Qt::Vertical).front());
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->min(), modele[i].X.Min);
    EXPECT_EQ(x->max(), modele[i].X.Max);
    EXPECT_EQ(y->max(), modele[i].Y.Max);
    EXPECT_EQ(x->titleText(), "Clés insérées");
  }
  // The band of the load: capacity 4, over its two seeds.
  std::vector<QAreaSeries*> bandes;
  for (QAbstractSeries* s : g[0]->chart()->series())
    if (auto* a = qobject_cast<QAreaSeries*>(s)) bandes.push_back(a);
  // Two capacities but a single band: capacity 50 has one seed, hence no spread to show.
  ASSERT_EQ(bandes.size(), 1u);
  // At 10 keys the two edges are 56.25 and 62.5; their mean, 59.375, is the 59,38 of the first
  // tooltip below.
  EXPECT_EQ(bandes[0]->lowerSeries()->points(), QList<QPointF>({{10, 56.25}, {20, 71.43}}));
  EXPECT_EQ(bandes[0]->upperSeries()->points(), QList<QPointF>({{10, 62.5}, {20, 79.17}}));

  // Under the mouse, in the interface's numbers.
  const struct {
    // The x values are partly off the points on purpose: 11 must explain the point at 10, and 19
    // the one at 20. In the second text, 2,90 is both the mean of 2,80 and 3,00 and the sum of
    // 1,70 reads and 1,20 writes.
    size_t graphique, courbe;
    double x;
    const char* texte;
  } survols[] = {
      {0, 0, 11, "10 clés insérées, capacité 4\nmoyenne 59,38 sur 2 graines (de 56,25 à 62,50)"},
      {1, 0, 19, "20 clés insérées, capacité 4\nmoyenne 2,90 sur 2 graines (de 2,80 à 3,00)\nlectures 1,70, écritures 1,20"},
      {2, 1, 12, "10 clés insérées, capacité 50\nmoyenne 0,00 sur 1 graine"},
      {3, 1, 20, "20 clés insérées, capacité 4, max\nmoyenne 6,50 sur 2 graines (de 6,00 à 7,00)"},
  };
  for (const auto& s : survols) {
    QLineSeries* l = Lignes(g[s.graphique])[static_cast<qsizetype>(s.courbe)];
    // The signal is emitted by hand, so no real mouse is needed. The y of 1 is far from the load
    // curve, near 59 at that place: x decides which point is explained.
    emit l->hovered(QPointF(s.x, 1), true);
    EXPECT_EQ(QToolTip::text().toStdString(), s.texte);
    emit l->hovered(QPointF(s.x, 1), false);
  }

  // The convergence of capacity 50's new client.
  QTreeWidget* t = f->Convergence();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->topLevelItemCount(), 1);
  QStringList ligne;
  // Reading up to columnCount() makes the comparison check the number of columns as well as their
  // texts.
  for (int k = 0; k < t->columnCount(); ++k) ligne << t->topLevelItem(0)->text(k);
  EXPECT_EQ(ligne, QStringList({"capacité 50", "1", "1", "20", "0", "0", "1"}));
}

// A real study of the console, over two decades of keys: logarithmic key
// axes, images on a logarithmic axis, every point inside its axes, and
// each chart saved as PNG and SVG.
TEST_F(FenetreEtudeTest, EtudeDeLaConsoleAxesLogarithmiquesEtImages) {
  const std::filesystem::path csv = dossier / "c4.csv";
  const std::string commande = std::string("\"") + BALSORINE_CLI +
                               "\" etude --capacite 4 --cles 3000 --echantillon 50 --convergence --sortie \"" +
                               csv.string() + "\"";
  // The CSV comes from this run, so nothing below has a meaning if the console failed.
  ASSERT_EQ(std::system(commande.c_str()), 0);
  FenetreResultats* f = Ouvrir(csv);
  ASSERT_NE(f, nullptr) << boites.Messages.join("\n").toStdString();
  f->resize(1100, 900);
  Traiter();
  EXPECT_TRUE(f->Resume()->text().contains("Échelle logarithmique pour les clés insérées")) << f->Resume()->text().toStdString();
  ASSERT_EQ(f->Graphiques().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    GraphiqueResultats* g = f->Graphiques()[i];
    SCOPED_TRACE(g->Nom().toStdString());
    QAbstractAxis* x = g->chart()->axes(Qt::Horizontal).front();
    QAbstractAxis* y = g->chart()->axes(Qt::Vertical).front();
    EXPECT_NE(qobject_cast<QLogValueAxis*>(x), nullptr);
    // The vertical scale is the model's choice, chart by chart, whereas the horizontal one is
    // logarithmic on all four.
    EXPECT_EQ(qobject_cast<QLogValueAxis*>(y) != nullptr, f->Etude().Graphiques()[i].Y.Log);
    const auto [x0, x1] = Etendue(x);
    const auto [y0, y1] = Etendue(y);
    // The axis covers whole decades: samples from 50 to 3000 keys widen to 10 and 10000.
    EXPECT_NEAR(x0, 10, 1e-6);
    EXPECT_NEAR(x1, 10000, 1e-4);
    for (QLineSeries* l : Lignes(g)) {
      // 3000 keys sampled every 50 make 60 points.
      EXPECT_EQ(l->count(), 60);
      // A series added to a chart but not attached to its axes would be drawn without following
      // their scale.
      EXPECT_TRUE(l->attachedAxes().contains(x) && l->attachedAxes().contains(y));
      for (const QPointF& p : l->points()) {
        EXPECT_TRUE(p.x() >= x0 && p.x() <= x1) << p.x();
        EXPECT_TRUE(p.y() >= y0 && p.y() <= y1) << p.y();
      }
    }
    const std::filesystem::path png = dossier / (g->Nom() + ".png").toStdString().c_str();
    const std::filesystem::path svg = dossier / (g->Nom() + ".svg").toStdString().c_str();
    ASSERT_TRUE(g->Enregistrer(Q(png)));
    ASSERT_TRUE(g->Enregistrer(Q(svg)));
    // The PNG has twice the chart's width and height in pixels.
    EXPECT_EQ(QImage(Q(png)).size(), g->size() * 2);
    QSvgRenderer lecteur(Q(svg));
    EXPECT_TRUE(lecteur.isValid());
    // Searched in its escaped form, as XML stores it. Finding it shows that the title stays text
    // in the SVG instead of becoming outlines.
    EXPECT_NE(LireOctets(svg).find(g->chart()->title().toHtmlEscaped().toStdString()), std::string::npos);
  }
  // The images grow with the file: a logarithmic axis.
  EXPECT_NE(qobject_cast<QLogValueAxis*>(f->Graphiques()[3]->chart()->axes(Qt::Vertical).front()), nullptr);
  ASSERT_NE(f->Convergence(), nullptr);
  // Column 3 shows the 3000 keys asked for on the command line.
  EXPECT_EQ(f->Convergence()->topLevelItem(0)->text(3), "3000");
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(FenetreEtudeTest, NiExperienceNiEtudeUneBoiteEtPasDeFenetre) {
  const struct {
    const char* nom;
    std::string contenu;
    const char* message;
  } cas[] = {
      {"notes.csv", "nom,valeur\nabc,1\n",
       " » n'est ni un fichier de résultats d'expérience (balsorine-cli experience) ni celui d'une étude "
       "(balsorine-cli etude) : son en-tête n'a ni la colonne « cles » ni la colonne « cles_inserees »."},
      {"vide.csv", "", " » est vide : ce n'est ni un fichier de résultats d'expérience ni celui d'une étude."},
      {"abimee.csv", EnteteEtude + "insertion,4,aleatoires\n", " », ligne 2 : 3 champs au lieu de 31."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::filesystem::path p = Ecrire(dossier, c.nom, c.contenu);
    EXPECT_EQ(OuvrirResultats(nullptr, Q(p)), nullptr);
    ASSERT_EQ(boites.Messages.size(), 1);
    EXPECT_TRUE(boites.Messages[0].endsWith(QString::fromUtf8(c.message))) << boites.Messages[0].toStdString();
    EXPECT_TRUE(boites.Messages[0].contains(Q(p)));
    boites.Messages.clear();
  }
  // A null result would not reveal a window created and then left behind; topLevelWidgets() lists
  // hidden ones too.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<FenetreResultats*>(w), nullptr);
}

// The header alone: the four charts, empty, and no convergence table.
TEST_F(FenetreEtudeTest, EnTeteSeul) {
  // A header without rows is a valid file, unlike the file with no content at all, which is
  // refused.
  FenetreResultats* f = Ouvrir(Ecrire(dossier, "vide.csv", EnteteEtude));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Resume()->text(), "« vide.csv » : l'en-tête seul, aucune ligne d'étude.");
  ASSERT_EQ(f->Graphiques().size(), 4u);
  for (GraphiqueResultats* g : f->Graphiques()) EXPECT_TRUE(g->chart()->series().isEmpty());
  EXPECT_EQ(f->Convergence(), nullptr);
}

// A CSV dropped on the main window opens in its window, a study's as an
// experiment's; dropped on a results window, it opens beside it.
TEST_F(FenetreTest, DepotDUnCsvSurLaFenetre) {
  const std::filesystem::path etude = Ecrire(dossier, "etude.csv", EtudeConnue);
  const std::filesystem::path grille = Ecrire(dossier, "grille.csv", Connu);
  // Sends the enter event, then the drop, straight to the widget. sendEvent() returns once the
  // event is handled, so the mime data can live on the stack.
  const auto deposer = [](QWidget* sur, const std::filesystem::path& p) {
    QMimeData donnees;
    donnees.setUrls({QUrl::fromLocalFile(Q(p))});
    const QPoint centre = sur->rect().center();
    QDragEnterEvent entree(centre, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sur, &entree);
    EXPECT_TRUE(entree.isAccepted());
    QDropEvent depot(centre, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sur, &depot);
    EXPECT_TRUE(depot.isAccepted());
    Traiter();
  };
  EXPECT_TRUE(f->acceptDrops());
  deposer(f.get(), etude);
  // Direct children only: a window nested inside another results window would not be counted, so
  // the count of 2 below proves that the second one opened beside the first.
  QList<FenetreResultats*> ouvertes = f->findChildren<FenetreResultats*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(ouvertes.size(), 1);
  EXPECT_EQ(ouvertes[0]->Sorte(), SorteResultats::Etude);
  deposer(ouvertes[0], grille);
  ouvertes = f->findChildren<FenetreResultats*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(ouvertes.size(), 2);
  // Children are listed in the order they were added, so the newest window is last.
  EXPECT_EQ(ouvertes[1]->Sorte(), SorteResultats::Experience);
  EXPECT_EQ(ouvertes[1]->Resultats().NbCellules(), 9);
  // Text dragged from elsewhere is not a file: refused, nothing opens.
  QMimeData texte;
  texte.setText(QStringLiteral("abc"));
  QDragEnterEvent entree(QPoint(5, 5), Qt::CopyAction, &texte, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.get(), &entree);
  EXPECT_FALSE(entree.isAccepted());
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  // These windows belong to the main window, so the test closes them and does not delete them.
  for (FenetreResultats* r : ouvertes) r->close();
}
