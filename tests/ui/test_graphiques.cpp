// SPDX-License-Identifier: GPL-3.0-or-later
// The "Graphiques" tab: the convergence curve of the last convergence run,
// the partition of the key space after the last execution run, their PNG
// files, and the text tools, which do nothing there.
#include <QAction>
#include <QChart>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QImage>
#include <QLineSeries>
#include <QMenu>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QValueAxis>

#include <cstring>
#include <filesystem>
#include <memory>
#include <tuple>

#include "commun_ui.h"
#include "partition_connue.h"
#include "engine/codage.h"
#include "engine/fichier_blocs.h"
#include "engine/noms_fichiers.h"
#include "ui/dialogue_recherche.h"
#include "ui/dialogue_tri.h"
#include "ui/graphiques.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// The lines of a notes file that have the form of a convergence line,
// counted on the file's bytes.
int NombreLignesConvergence(const std::filesystem::path& notes) {
  const std::string cles = VersCp1252("Nombre de clés insérées :");
  const std::string noeuds = VersCp1252("Nombre de noeuds dans l'arbre : ");
  int n = 0;
  for (const std::string& l : LireLignes(notes)) n += l.starts_with(cles) && l.find(noeuds) != std::string::npos;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Without the window.

TEST(Graphiques, DessinDeLaPartition) {
  const std::vector<SegmentPartition> segments = SegmentsDe(TroisServeurs());
  const QRectF zone(10, 10, 560, 120);
  QImage image(580, 140, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    DessinerPartition(p, zone, segments);
  }
  const QRectF bande = BandePartition(zone);
  ASSERT_TRUE(zone.contains(bande));
  auto x = [&](double t) { return bande.left() + t * bande.width(); };
  // Each segment: its own under the middle of its range; the fill of the
  // bucket from the bottom, as high as the bucket is full (the server's
  // number is at the top); the range without keys hatched over the whole
  // height.
  for (size_t i = 0; i < segments.size(); ++i) {
    const SegmentPartition& g = segments[i];
    SCOPED_TRACE(i);
    const double milieu = x((g.Debut + g.Fin) / 2);
    EXPECT_EQ(SegmentSous(zone, segments, milieu), static_cast<int>(i));
    const int colonne = static_cast<int>(milieu);
    const int bas = static_cast<int>(bande.bottom()) - 3;
    const double plein = bande.height() * g.NbCles() / CapaciteCase;
    if (g.Intervalle == 1) {
      const QColor teinte = CouleurRemplissage(g.NbCles());
      EXPECT_EQ(QColor(image.pixel(colonne, bas)), teinte);
      EXPECT_EQ(QColor(image.pixel(colonne, static_cast<int>(bande.bottom() - plein / 2))), teinte);
      if (g.NbCles() < CapaciteCase) {
        EXPECT_EQ(QColor(image.pixel(colonne, static_cast<int>(bande.bottom() - plein) + 2)), teinte);
        EXPECT_NE(QColor(image.pixel(colonne, static_cast<int>(bande.bottom() - plein) - 3)), teinte);
      }
    } else {
      bool fond = false, hachure = false;
      for (int y = static_cast<int>(bande.top()) + 2; y < bas; ++y) {
        const QColor c(image.pixel(colonne, y));
        fond = fond || c == FondSansCle;
        hachure = hachure || c == HachureSansCle().color();
      }
      EXPECT_TRUE(fond);
      EXPECT_TRUE(hachure);
    }
  }
  // The number of server 0, in the middle of the top of its wide segment.
  {
    const double milieu = x((segments[0].Debut + segments[0].Fin) / 2);
    const QColor fond(image.pixel(static_cast<int>(milieu), static_cast<int>(bande.top()) + 3));
    int encre = 0;
    for (int yy = static_cast<int>(bande.top()) + 1; yy < bande.top() + 14; ++yy)
      for (int xx = static_cast<int>(milieu) - 5; xx <= milieu + 5; ++xx) encre += QColor(image.pixel(xx, yy)) != fond;
    EXPECT_GT(encre, 5);
  }
  EXPECT_EQ(SegmentSous(zone, segments, bande.left() - 2), -1);
  EXPECT_EQ(SegmentSous(zone, segments, bande.right() + 2), -1);
  EXPECT_EQ(SegmentSous(zone, segments, bande.right()), 3);
  // Nothing outside the zone.
  for (int yy = 0; yy < image.height(); ++yy)
    for (int xx = 0; xx < image.width(); ++xx)
      if (!zone.adjusted(-1, -1, 1, 1).contains(xx, yy)) {
        ASSERT_EQ(image.pixel(xx, yy), qRgb(255, 255, 255)) << xx << ", " << yy;
      }
}

// A deferred picture is read once, when it is painted or asked for; a
// picture given meanwhile replaces it unread.
TEST(Graphiques, PartitionDiffereeLueUneFois) {
  const std::vector<SegmentPartition> segments = SegmentsDe(TroisServeurs());
  int lectures = 0;
  VuePartition vue;
  vue.resize(600, 140);
  const auto differer = [&] {
    vue.Differer([&] {
      ++lectures;
      vue.Montrer(segments, QStringLiteral("lue"));
    });
  };
  differer();
  EXPECT_EQ(lectures, 0);
  EXPECT_EQ(vue.Titre(), "lue");
  EXPECT_EQ(vue.Segments().size(), segments.size());
  EXPECT_TRUE(vue.Phrase().isEmpty());
  EXPECT_EQ(lectures, 1);

  differer();
  vue.grab();  // painted
  EXPECT_EQ(lectures, 2);
  EXPECT_EQ(vue.Segments().size(), segments.size());
  EXPECT_EQ(lectures, 2);

  for (const bool montrer : {true, false}) {
    differer();
    if (montrer)
      vue.Montrer({}, QStringLiteral("donnée"));
    else
      vue.Vider(QStringLiteral("vidée"));
    vue.grab();
    EXPECT_EQ(vue.Titre(), montrer ? "donnée" : "Partition de l'espace des clés");
    EXPECT_EQ(vue.Phrase(), montrer ? "" : "vidée");
    EXPECT_TRUE(vue.Segments().empty());
    EXPECT_EQ(lectures, 2);
  }
}

// ---------------------------------------------------------------------------
// In the window.

namespace {

class GraphiquesTest : public FenetreTest {
 protected:
  // An execution run on the seed 5; the sort dialog, when shown, closed.
  void ExecuterGraine(int n, int ordre) {
    FixerGraine(5u);
    Surveillance fermerTri([this] {
      if (!ui.Form10->isVisible()) return false;
      ui.Form10->Button1->click();
      return true;
    });
    Executer(n, false, ordre);
    ASSERT_TRUE(ui.BitBtn7->isEnabled());
  }
  void Converger() {
    f->BitBtn7Click();
    Traiter();
  }
  QList<QPointF> Points() const { return ui.Chart1->Courbe()->points(); }
};

}  // namespace

TEST_F(GraphiquesTest, SeptiemeOngletVideAvantToutRun) {
  ASSERT_EQ(ui.PageControl1->count(), 8);
  EXPECT_EQ(ui.PageControl1->indexOf(ui.TabSheet7), 6);
  EXPECT_EQ(ui.PageControl1->tabText(6), "Graphiques");
  EXPECT_TRUE(ui.TabSheet7->isAncestorOf(ui.Chart1));
  EXPECT_TRUE(ui.TabSheet7->isAncestorOf(ui.PaintBox1));
  ui.PageControl1->setCurrentWidget(ui.TabSheet7);
  Traiter();
  EXPECT_EQ(f->OngletActif(), 7);
  // All tabs fit in the bar at the window's size.
  for (int i = 0; i < ui.PageControl1->count(); ++i)
    EXPECT_LE(ui.PageControl1->tabBar()->tabRect(i).right(), ui.PageControl1->width()) << i;

  EXPECT_EQ(ui.Chart1->Courbe()->count(), 0);
  EXPECT_FALSE(ui.Chart1->Phrase().isEmpty());
  const auto axes = ui.Chart1->chart()->axes();
  QStringList titres;
  for (QAbstractAxis* a : axes) titres << a->titleText();
  EXPECT_EQ(titres, QStringList({"Clés lues", "Noeuds de l'image"}));
  EXPECT_TRUE(ui.PaintBox1->Segments().empty());
  EXPECT_FALSE(ui.PaintBox1->Phrase().isEmpty());
  EXPECT_TRUE(boites.Messages.isEmpty());
}

TEST_F(GraphiquesTest, CourbeUnPointParLigneDeConvergence) {
  ExecuterGraine(1000, 1);
  Converger();
  ASSERT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
  const int lignes = NombreLignesConvergence(dossier / NomNotes);
  ASSERT_GT(lignes, 1);
  const QList<QPointF> points = Points();
  ASSERT_EQ(static_cast<int>(points.size()), lignes);
  EXPECT_TRUE(ui.Chart1->Phrase().isEmpty());
  // The keys read never go back along the curve (one key may transform
  // the image more than once); the last point is the last transformation,
  // with the final size of client 5's image.
  for (qsizetype i = 1; i < points.size(); ++i) EXPECT_LE(points[i - 1].x(), points[i].x()) << i;
  EXPECT_EQ(points.back().x(), Etat.DerniereLigneConvergence);
  EXPECT_EQ(points.back().y(), Etat.Clients[5].NbNoeuds);
  const auto* axeX = static_cast<QValueAxis*>(ui.Chart1->chart()->axes(Qt::Horizontal).front());
  const auto* axeY = static_cast<QValueAxis*>(ui.Chart1->chart()->axes(Qt::Vertical).front());
  EXPECT_LE(axeX->min(), 0);
  EXPECT_GE(axeX->max(), 1000);
  EXPECT_GE(axeY->max(), Etat.Clients[5].NbNoeuds);
  // The axes' figures are written (a format that does not suit the
  // interface's numbers leaves every label empty).
  ui.PageControl1->setCurrentWidget(ui.TabSheet7);
  Traiter();
  QStringList chiffres;
  for (QGraphicsItem* i : ui.Chart1->scene()->items())
    if (auto* t = dynamic_cast<QGraphicsTextItem*>(i); t && t->isVisible() && !t->toPlainText().isEmpty() &&
                                                        t->toPlainText().at(0).isDigit())
      chiffres << t->toPlainText();
  EXPECT_TRUE(chiffres.contains("0")) << chiffres.join(" ; ").toStdString();

  // A second convergence run gives the same curve; a new execution run
  // clears it: no convergence has followed the new file yet.
  Converger();
  EXPECT_EQ(Points(), points);
  ExecuterGraine(50, 0);
  EXPECT_TRUE(Points().isEmpty());
  EXPECT_EQ(ui.Chart1->Phrase(), "Aucune convergence n'a encore suivi cette exécution.");
  Converger();
  EXPECT_FALSE(Points().isEmpty());
  EXPECT_TRUE(ui.Chart1->Phrase().isEmpty());
}

// While the tab is hidden the chart is brought up to date when it is shown
// (or its curve asked for), then at once while it is in view.
TEST_F(GraphiquesTest, CourbeMiseAJourQuandElleSeMontre) {
  ExecuterGraine(1000, 1);
  Converger();
  EXPECT_EQ(ui.Chart1->chart()->title(), "Convergence du client 5");
  ui.PageControl1->setCurrentWidget(ui.TabSheet7);
  Traiter();
  EXPECT_TRUE(ui.Chart1->chart()->title().contains("transformations")) << ui.Chart1->chart()->title().toStdString();
  const auto* axeX = static_cast<QValueAxis*>(ui.Chart1->chart()->axes(Qt::Horizontal).front());
  EXPECT_GE(axeX->max(), 1000);
  ui.Chart1->Vider(QStringLiteral("vidée"));
  EXPECT_EQ(ui.Chart1->chart()->title(), "Convergence du client 5");
  EXPECT_EQ(ui.Chart1->Courbe()->count(), 0);
  EXPECT_EQ(axeX->max(), 100);
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(GraphiquesTest, ConvergenceSansTransformation) {
  ExecuterGraine(4, 0);
  Converger();
  EXPECT_EQ(NombreLignesConvergence(dossier / NomNotes), 0);
  EXPECT_EQ(ui.Chart1->Courbe()->count(), 0);
  EXPECT_FALSE(ui.Chart1->Phrase().isEmpty());
  ASSERT_EQ(ui.PaintBox1->Segments().size(), 1u);
  EXPECT_EQ(ui.PaintBox1->Segments()[0].NbCles(), 4);
}

TEST_F(GraphiquesTest, PartitionPaveLEspaceDesCles) {
  struct Cas {
    int cles, ordre;
  };
  for (const Cas& c : {Cas{1000, 0}, Cas{1000, 1}, Cas{1000, 2}, Cas{3000, 0}, Cas{60, 1}}) {
    SCOPED_TRACE(std::to_string(c.cles) + " clés, ordre " + std::to_string(c.ordre));
    ExecuterGraine(c.cles, c.ordre);
    const std::vector<SegmentPartition>& segments = ui.PaintBox1->Segments();
    ASSERT_GT(Etat.DernierServeur, 0);
    VerifierPavage(segments, Etat.DernierServeur + 1);
    EXPECT_TRUE(ui.PaintBox1->Phrase().isEmpty());
    int cles = 0;
    for (const SegmentPartition& g : segments) cles += g.NbCles();
    EXPECT_EQ(cles + Etat.Compteurs.NbClesExistantes, c.cles);

    // Reading the partition moves no counter and leaves the two block
    // buffers of the engine as they were.
    const auto bloc = std::make_unique<TBloc>(Etat.Bloc);
    const auto bloc2 = std::make_unique<TBloc>(Etat.Bloc2);
    const auto compteurs = std::tie(Etat.Compteurs.NbLectures, Etat.Compteurs.NbEcritures, Etat.Compteurs.NbMulticast,
                                    Etat.Compteurs.NbClesListees);
    const auto avant = std::make_tuple(Etat.Compteurs.NbLectures, Etat.Compteurs.NbEcritures,
                                       Etat.Compteurs.NbMulticast, Etat.Compteurs.NbClesListees);
    const std::vector<SegmentPartition> relus = LirePartition();
    EXPECT_EQ(compteurs, avant);
    EXPECT_TRUE(OctetsDe(*bloc) == OctetsDe(Etat.Bloc));
    EXPECT_TRUE(OctetsDe(*bloc2) == OctetsDe(Etat.Bloc2));
    ASSERT_EQ(relus.size(), segments.size());
    for (size_t i = 0; i < relus.size(); ++i) EXPECT_EQ(Cle(relus[i]), Cle(segments[i])) << i;
  }
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(GraphiquesTest, PartitionRelueApresLesRunsDeSuite) {
  ExecuterGraine(500, 0);
  const std::vector<SegmentPartition> apresExecution = ui.PaintBox1->Segments();
  VerifierPavage(apresExecution, Etat.DernierServeur + 1);
  auto memes = [&] {
    const std::vector<SegmentPartition>& s = ui.PaintBox1->Segments();
    if (s.size() != apresExecution.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (Cle(s[i]) != Cle(apresExecution[i])) return false;
    return true;
  };
  ui.PaintBox1->Vider("effacée");
  f->BitBtn6Click();
  Traiter();
  EXPECT_TRUE(memes());
  ui.PaintBox1->Vider("effacée");
  Converger();
  EXPECT_TRUE(memes());
  EXPECT_TRUE(boites.Messages.isEmpty()) << boites.Messages.join("\n").toStdString();
}

TEST_F(GraphiquesTest, RunsInachevesLeDisent) {
  ExecuterGraine(300, 0);
  Converger();
  ASSERT_GT(ui.Chart1->Courbe()->count(), 0);
  ASSERT_FALSE(ui.PaintBox1->Segments().empty());

  // A convergence run that cannot read the data file: no curve. The
  // partition is left as the execution run made it.
  std::filesystem::rename(dossier / NomDonnees, dossier / "cache.pas");
  Converger();
  EXPECT_EQ(boites.Messages.size(), 1);
  EXPECT_EQ(ui.Chart1->Courbe()->count(), 0);
  EXPECT_TRUE(ui.Chart1->Phrase().contains("n'a pas abouti")) << ui.Chart1->Phrase().toStdString();
  EXPECT_FALSE(ui.PaintBox1->Segments().empty());

  // An execution run that cannot write the data file: no partition.
  std::filesystem::create_directory(dossier / NomDonnees);
  Executer(20);
  EXPECT_EQ(boites.Messages.size(), 2);
  EXPECT_TRUE(ui.PaintBox1->Segments().empty());
  EXPECT_TRUE(ui.PaintBox1->Phrase().contains("n'a pas abouti")) << ui.PaintBox1->Phrase().toStdString();
}

TEST_F(GraphiquesTest, ImagesEnregistreesEnPngEtSvg) {
  ExecuterGraine(400, 0);
  Converger();
  ui.PageControl1->setCurrentWidget(ui.TabSheet7);
  Traiter();
  struct Vue {
    const char* nom;
    QWidget* widget;
    QMenu* menu;
    std::function<bool(const QString&)> enregistrer;
  };
  const Vue vues[] = {
      {"courbe", ui.Chart1, ui.Chart1->MenuImage(), [this](const QString& c) { return ui.Chart1->Enregistrer(c); }},
      {"partition", ui.PaintBox1, ui.PaintBox1->MenuImage(),
       [this](const QString& c) { return ui.PaintBox1->Enregistrer(c); }},
  };
  for (const Vue& v : vues) {
    SCOPED_TRACE(v.nom);
    QStringList menu;
    for (QAction* a : v.menu->actions()) menu << a->text();
    EXPECT_EQ(menu, QStringList({"Enregistrer l'image en PNG…", "Enregistrer l'image en SVG…"}));
    EXPECT_EQ(v.widget->contextMenuPolicy(), Qt::CustomContextMenu);

    const std::filesystem::path chemin = dossier / (std::string(v.nom) + ".png").c_str();
    ASSERT_TRUE(v.enregistrer(QString::fromStdString(chemin.string())));
    const std::string octets = LireOctets(chemin);
    ASSERT_GT(octets.size(), 8u);
    EXPECT_EQ(octets.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const QImage image(QString::fromStdString(chemin.string()));
    EXPECT_EQ(image.size(), v.widget->size() * 2);
    // And as SVG, at the widget's size.
    const std::filesystem::path svg = dossier / (std::string(v.nom) + ".svg").c_str();
    ASSERT_TRUE(v.enregistrer(QString::fromStdString(svg.string())));
    const std::string texte = LireOctets(svg);
    EXPECT_NE(texte.find("<svg"), std::string::npos);
    EXPECT_NE(texte.find("width=\"" + std::to_string(v.widget->width())), std::string::npos) << texte.substr(0, 400);
    EXPECT_TRUE(boites.Messages.isEmpty());

    // A folder that does not exist: the box names the file.
    const QString ailleurs = QString::fromStdString((dossier / "absent" / "image.png").string());
    EXPECT_FALSE(v.enregistrer(ailleurs));
    ASSERT_EQ(boites.Messages.size(), 1);
    EXPECT_TRUE(boites.Messages[0].contains("« " + ailleurs + " »")) << boites.Messages[0].toStdString();
    boites.Messages.clear();
  }
}

TEST_F(GraphiquesTest, OutilsDeTexteSansEffet) {
  QClipboard* pressePapier = QGuiApplication::clipboard();
  pressePapier->setText("inchangé");
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  ui.RichEdit1->setPlainText("abc abc abc");
  ui.RichEdit1->selectAll();
  ui.FindDialog1->EditTexte->setText("abc");
  ui.PageControl1->setCurrentWidget(ui.TabSheet7);
  ASSERT_EQ(f->OngletActif(), 7);
  f->Copier1Click();
  f->Imprimer1Click();
  f->Aide1Click();
  f->FindDialog1Find();
  EXPECT_EQ(pressePapier->text(), "inchangé");
  EXPECT_TRUE(boites.Messages.isEmpty());  // no printer, no "not found"
  EXPECT_EQ(f->AideProgramme().PageAffichee(), -1);
  // The find moved nothing: back on "Exécution", the whole text is still
  // selected.
  ui.PageControl1->setCurrentWidget(ui.TabSheet2);
  f->Copier1Click();
  EXPECT_EQ(pressePapier->text(), "abc abc abc");
}
