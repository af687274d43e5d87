// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fenetre_resultats.h"

#include <QAreaSeries>
#include <QChart>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QImage>
#include <QPolygonF>
#include <QLocale>
#include <QLogValueAxis>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QScreen>
#include <QShortcut>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QScrollArea>
#include <QSvgGenerator>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

#include "ui/boites.h"
#include "ui/dessin.h"
#include "ui/graphiques.h"
#include "ui/nombres.h"
#include "ui/placement.h"

namespace balsorine {

namespace {

using dessin::Encre;
using dessin::EncreClaire;
using dessin::Police;
// One colour per order: aleatoires, croissant, decroissant.
const QColor CouleursOrdres[3] = {QColor(37, 96, 216), QColor(34, 139, 84), QColor(200, 64, 48)};

// Seeds as ranges: "1-3, 7, 9-10".
QString Graines(std::vector<uint32_t> g) {
  // The argument is a copy, so the caller's list keeps its order. Runs are found by comparing
  // neighbours, which needs the values sorted first.
  std::sort(g.begin(), g.end());
  QStringList parts;
  for (size_t i = 0; i < g.size();) {
    // The index j runs to the last seed that follows on without a gap, and i then restarts just
    // after it. A repeated seed breaks a run: 4, 4, 5 gives "4, 4-5". An empty list gives an empty
    // text.
    size_t j = i;
    while (j + 1 < g.size() && g[j + 1] == g[j] + 1) ++j;
    parts << (j == i ? QString::number(g[i]) : QStringLiteral("%1-%2").arg(g[i]).arg(g[j]));
    i = j + 1;
  }
  return parts.join(QStringLiteral(", "));
}

// What a point of a curve stands for: its mean, least and greatest value
// over the seeds, and the cells of its key count that stopped.
QString TextePoint(const PointResultats& p, Mesure m, const QString& nom) {
  // The means, least and greatest values come from the measure asked for, while the stopped cells
  // further down are those of the whole key count, whatever the measure.
  const Resume& r = p.De(m);
  QString t = QStringLiteral("%1 clés, %2\nmoyenne %3 sur %4").arg(p.Cles).arg(nom, TexteReel(r.Moyenne),
                                                                     Pluriel(r.N, "graine"));
  // The range is left out when N is 1, where the least and greatest values would say no more than
  // the mean.
  if (r.N > 1) t += QStringLiteral(" (de %1 à %2)").arg(TexteReel(r.Min), TexteReel(r.Max));
  // The %2 stands twice in the text and one arg() call fills both, so noun and participle agree: 2
  // stopped cells out of 9 give "2 cellules arrêtées sur 9", 1 gives "1 cellule arrêtée sur 9".
  if (p.Arretees > 0)
    t += QStringLiteral("\n%1 cellule%2 arrêtée%2 sur %3").arg(p.Arretees).arg(p.Arretees > 1 ? "s" : "").arg(p.Cellules);
  return t;
}

// The marker of a point of Algorithm B's curves: a diamond.
QImage Losange(const QColor& couleur) {
  QImage image(11, 11, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels. Without this fill the corners around the diamond would
  // show them.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(couleur.darker(130), 1));
  p.setBrush(couleur);
  // The corners stay half a pixel inside the 11-pixel square, so the 1-pixel outline is not cut
  // off at the edges.
  p.drawPolygon(QPolygonF({QPointF(5.5, 0.5), QPointF(10.5, 5.5), QPointF(5.5, 10.5), QPointF(0.5, 5.5)}));
  return image;
}

// Under the mouse, the text of the point of the curve nearest in x (in
// ratio on a logarithmic axis).
void Expliquer(QLineSeries* c, std::vector<std::pair<double, QString>> textes, bool log) {
  // The texts are moved into the handler and live as long as the connection. The curve is both
  // sender and context, so its destruction ends the connection and frees them.
  QObject::connect(c, &QXYSeries::hovered, c, [textes = std::move(textes), log](const QPointF& point, bool dessus) {
    // The signal also comes when the mouse leaves the curve, with dessus false, and the text must
    // then go. The test for an empty list protects the dereference of min_element's result below.
    if (!dessus || textes.empty()) {
      QToolTip::hideText();
      return;
    }
    // On a logarithmic axis the ratio is what the eye sees as distance. With the mouse at 50
    // between points at 10 and 100, ln 5 = 1.61 against ln 2 = 0.69 picks 100, while plain
    // differences, 40 against 50, would pick 10. A value at or below 0 has no logarithm and falls
    // back to the difference.
    const auto ecart = [&](double x) {
      return log && x > 0 && point.x() > 0 ? std::abs(std::log(x / point.x())) : std::abs(x - point.x());
    };
    // Of two points equally near, min_element keeps the first in the list.
    const auto plusProche = std::min_element(textes.begin(), textes.end(),
                                             [&](const auto& a, const auto& b) { return ecart(a.first) < ecart(b.first); });
    QToolTip::showText(QCursor::pos(), plusProche->second);
  });
}

// A curve of means for one order and one measure, its points explained
// under the mouse.
QLineSeries* Courbe(const SerieOrdre& s, Mesure m, const QString& nom, const QPen& trait) {
  // The curve is made without a parent: the caller either adds it to a chart, which then owns it,
  // or deletes it when it got no points.
  auto* c = new QLineSeries;
  c->setName(nom);
  c->setPen(trait);
  c->setPointsVisible(true);
  c->setMarkerSize(5);
  std::vector<std::pair<double, QString>> textes;
  // A key count with no value for this measure is skipped rather than drawn as 0, so the line
  // joins its neighbours directly. The text list receives the same x as the curve, which lets
  // Expliquer find the text from the mouse position.
  for (const PointResultats& p : s.Points)
    if (p.De(m).N > 0) {
      c->append(p.Cles, p.De(m).Moyenne);
      textes.emplace_back(p.Cles, TextePoint(p, m, nom));
    }
  // The key axis of an experiment's charts is linear, hence plain differences in x.
  Expliquer(c, std::move(textes), false);
  return c;
}

// The band from the least to the greatest value over the seeds, under its
// curve, in a paler colour, not in the legend.
void AjouterBande(QChart* c, QLineSeries* haut, QLineSeries* bas, const QString& nom, const QColor& couleur,
                  QAbstractAxis* x, QAbstractAxis* y) {
  // The two edges are given to the area as they are. Callers make them with the chart as parent,
  // so they last as long as the area that draws from them.
  auto* zone = new QAreaSeries(haut, bas);
  zone->setName(QStringLiteral("%1, min–max").arg(nom));
  QColor fond = couleur;
  fond.setAlpha(50);
  zone->setBrush(fond);
  zone->setPen(QPen(couleur.lighter(140), 1));
  // The series must be in the chart before it can be attached to the chart's axes, and before the
  // legend has a marker for it to hide. Callers add the band ahead of its curve, so the curve is
  // drawn on top.
  c->addSeries(zone);
  zone->attachAxis(x);
  zone->attachAxis(y);
  for (QLegendMarker* mk : c->legend()->markers(zone)) mk->setVisible(false);
}

// One colour per curve of studies (per capacity), in the model's order.
const QColor CouleursGroupes[] = {QColor(37, 96, 216),  QColor(200, 64, 48),  QColor(34, 139, 84), QColor(142, 90, 200),
                                  QColor(230, 126, 34), QColor(30, 170, 170), QColor(120, 130, 60), QColor(220, 90, 160)};
// The eight colours are reused in turn: index 8 takes the colour of index 0 again.
QColor CouleurGroupe(size_t i) { return CouleursGroupes[i % std::size(CouleursGroupes)]; }

// A mean as the files write it: a whole number as such, else 2 decimals.
QString Nombre(double v) { return v == std::floor(v) && std::abs(v) < 1e15 ? QString::number(v, 'f', 0) : TexteReel(v); }

// What a point of a study's curve stands for.
QString TextePointEtude(const GroupeEtude& g, const CourbeEtude& k, const PointCourbe& p) {
  // The x value is turned into a whole number for the text, any fraction being dropped.
  QString t = QStringLiteral("%1 clés insérées, %2\nmoyenne %3 sur %4")
                  .arg(QString::number(static_cast<qlonglong>(p.X)), Texte(k.Nom), TexteReel(p.Y), Pluriel(p.N, "graine"));
  if (p.N > 1) t += QStringLiteral(" (de %1 à %2)").arg(TexteReel(p.Min), TexteReel(p.Max));
  // A point of the messages curve also shows how the total splits into reads and writes. Those
  // come from the group's own point, found by the index the curve's point carries, so g must be
  // the group this curve belongs to.
  if (k.Mesure == MesureEtude::Messages) {
    const PointEtude& e = g.Points[p.Point];
    t += QStringLiteral("\nlectures %1, écritures %2")
             .arg(TexteReel(e.De(MesureEtude::Lectures).Moyenne), TexteReel(e.De(MesureEtude::Ecritures).Moyenne));
  }
  return t;
}

// The axis of a chart of studies as the model lays it out: the chart's
// value axis given its range and marks, or, for a logarithmic one, a
// logarithmic axis of the same look in its place.
QAbstractAxis* PoserAxe(QChart* c, const AxeEtude& a, Qt::Orientation sens) {
  // The cast relies on the value axes the GraphiqueResultats constructor puts in. Call this once
  // per direction, before a series is attached, since a logarithmic layout destroys that axis.
  auto* valeurs = static_cast<QValueAxis*>(c->axes(sens).front());
  valeurs->setTitleText(Texte(a.Titre));
  if (!a.Log) {
    // The step is read off the first two marks: 0 and 0.25 give 0.25. With fewer than two marks
    // the whole range serves as one step.
    const double pas = a.Graduations.size() > 1 ? a.Graduations[1] - a.Graduations[0] : a.Max - a.Min;
    valeurs->setRange(a.Min, a.Max);
    valeurs->setTickType(QValueAxis::TicksDynamic);
    // Dynamic ticks are counted from the anchor, so the marks start at the axis's least value
    // rather than at multiples of the step counted from 0.
    valeurs->setTickAnchor(a.Min);
    valeurs->setTickInterval(pas);
    // The decimals follow the step: 5 is written with none, 0.5 with one and 0.25 with two, so
    // that neighbouring marks do not round to the same label.
    valeurs->setLabelFormat(pas >= 1 ? QStringLiteral("%.0f") : pas >= 0.1 ? QStringLiteral("%.1f") : QStringLiteral("%.2f"));
    return valeurs;
  }
  auto* log = new QLogValueAxis;
  log->setBase(10);
  // The look is copied while the value axis still exists; it is deleted further down.
  log->setTitleText(valeurs->titleText());
  log->setTitleFont(valeurs->titleFont());
  log->setTitleBrush(valeurs->titleBrush());
  log->setLabelsFont(valeurs->labelsFont());
  log->setLabelsBrush(valeurs->labelsBrush());
  log->setGridLineColor(valeurs->gridLineColor());
  log->setLinePenColor(valeurs->linePenColor());
  // The 2 to 9 of each decade, fainter.
  log->setMinorTickCount(8);
  log->setMinorGridLineColor(QColor(242, 244, 248));
  // As many decimals as the first mark needs ("%g" gives empty labels once
  // the chart writes its numbers in the interface's language).
  const int decimales = a.Min >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(a.Min) - 1e-9));
  // For a start of 0.01, -log10 gives 2 and the format becomes "%.2f"; 0.05 gives 1.3, rounded up
  // to 2 as well. The 1e-9 taken off keeps a result a hair above 2 from being rounded up to 3. The
  // start must be above 0.
  log->setLabelFormat(QStringLiteral("%.%1f").arg(decimales));
  // Once removed from the chart the axis belongs to the caller again, hence the delete that
  // follows.
  c->removeAxis(valeurs);
  delete valeurs;
  // Series must be attached to the axis returned here, as the one the chart was built with is
  // gone.
  c->addAxis(log, sens == Qt::Horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  // A hair wider: the axis puts its first mark at the first power of ten
  // it finds at or above its start, which rounding may put just under 0.1.
  log->setRange(a.Min * (1 - 1e-9), a.Max * (1 + 1e-9));
  return log;
}

}  // namespace

// ---------------------------------------------------------------------------
// One chart.

GraphiqueResultats::GraphiqueResultats(const QString& titre, const QString& axeY, const QString& nom, QWidget* parent)
    : QChartView(parent), nom_(nom) {
  // The chart is set up on its own, and setChart further down hands it to the view, which then
  // owns it.
  auto* c = new QChart;
  c->setTitle(titre);
  c->setTitleFont(Police(12, true));
  c->setTitleBrush(Encre);
  c->setAnimationOptions(QChart::NoAnimation);
  // Decimals on the axes as in the points' texts: the interface's format.
  c->setLocale(LocaleInterface());
  // Without this the axes would ignore the locale set above and write a decimal point whatever the
  // language.
  c->setLocalizeNumbers(true);
  c->setBackgroundRoundness(0);
  c->setBackgroundBrush(QColor(250, 251, 254));
  c->setBackgroundPen(Qt::NoPen);
  c->setPlotAreaBackgroundBrush(Qt::white);
  c->setPlotAreaBackgroundVisible(true);
  c->setMargins(QMargins(4, 2, 12, 2));
  c->layout()->setContentsMargins(0, 0, 0, 0);
  c->legend()->setAlignment(Qt::AlignBottom);
  c->legend()->setFont(Police(10));
  c->legend()->setLabelColor(Encre);
  // One axis per direction is laid down at once. The code that fills the chart finds them again
  // with axes(direction).front(), so a second axis in the same direction would have to come after
  // these.
  AjouterAxe(c, QStringLiteral("Nombre de clés"), Qt::AlignBottom);
  AjouterAxe(c, axeY, Qt::AlignLeft);
  setChart(c);
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::StyledPanel);
  setMinimumSize(440, 300);

  // The menu is a child of this view and its handler captures the view, so neither outlives the
  // other's use of it.
  menu_ = MenuPngSvg(this, [this](const QString& format) { EnregistrerSous(format); });
}

void GraphiqueResultats::EnregistrerSous(const QString& format) {
  // The dialog starts in Dossier, which Ajouter sets after construction, with nom_ as the proposed
  // file name. An empty path means the user cancelled, and nothing is written.
  const QString chemin = DemanderFichierImage(this, Dossier, nom_, format);
  if (!chemin.isEmpty()) Enregistrer(chemin);
}

// The chart's title goes into the SVG file as its title; a PNG does not use it.
bool GraphiqueResultats::Enregistrer(const QString& chemin) { return EnregistrerPngOuSvg(this, chemin, chart()->title()); }

QMenu* MenuPngSvg(QWidget* w, const std::function<void(const QString& format)>& enregistrerSous) {
  auto* menu = new QMenu(w);
  QAction* png = menu->addAction(QStringLiteral("Enregistrer l'image en PNG…"));
  png->setObjectName(QStringLiteral("EnregistrerPng"));
  // The function arrives by reference but is copied into the handler, because the menu entry is
  // chosen long after this call has returned.
  QObject::connect(png, &QAction::triggered, w, [enregistrerSous] { enregistrerSous(QStringLiteral("png")); });
  QAction* svg = menu->addAction(QStringLiteral("Enregistrer l'image en SVG…"));
  svg->setObjectName(QStringLiteral("EnregistrerSvg"));
  QObject::connect(svg, &QAction::triggered, w, [enregistrerSous] { enregistrerSous(QStringLiteral("svg")); });
  // With this policy the widget emits customContextMenuRequested instead of handling the right
  // click itself; the connection below depends on it.
  w->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(w, &QWidget::customContextMenuRequested, menu,
                   [w, menu](const QPoint& p) { menu->exec(w->mapToGlobal(p)); });
  return menu;
}

QString DemanderFichierImage(QWidget* parent, const QString& dossier, const QString& nom, const QString& format) {
  // A format other than "svg" gets the PNG filter, but its own text still serves as the file's
  // suffix.
  const bool svg = format == QLatin1String("svg");
  const QString filtre = svg ? QStringLiteral("Images SVG (*.svg)") : QStringLiteral("Images PNG (*.png)");
  QString chemin = QFileDialog::getSaveFileName(parent, QStringLiteral("Enregistrer l'image"),
                                                QDir(dossier).filePath(nom + "." + format), filtre);
  // The format chosen in the menu wins over the suffix typed: for PNG, "courbe" becomes
  // "courbe.png" and "courbe.jpg" becomes "courbe.jpg.png", while "courbe.PNG" is kept. This
  // matters because EnregistrerPngOuSvg picks the format from the suffix.
  if (!chemin.isEmpty() && QFileInfo(chemin).suffix().compare(format, Qt::CaseInsensitive) != 0)
    chemin += "." + format;
  return chemin;
}

bool EnregistrerPngOuSvg(QWidget* w, const QString& chemin, const QString& titre) {
  // The path alone decides the format: a suffix of svg in either case gives a vector file, and
  // whatever else goes to EnregistrerImage.
  const bool svg = QFileInfo(chemin).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
  if (svg ? EnregistrerSvg(w, chemin, titre) : EnregistrerImage(w, chemin)) return true;
  // The failure is shown to the user here, so a caller may ignore the result, as EnregistrerSous
  // does.
  MontrerErreur(w, QStringLiteral("L'image n'a pas pu être enregistrée dans « %1 ».").arg(chemin));
  return false;
}

bool EnregistrerSvg(QWidget* w, const QString& chemin, const QString& titre) {
  QSvgGenerator svg;
  // The generator's file, size and resolution have to be set before the painter begins, as they
  // cannot be changed while it is painting.
  svg.setFileName(chemin);
  // At 96 dots per inch, the CSS pixel: browsers and drawing programs show
  // the picture at the widget's size.
  svg.setResolution(96);
  svg.setSize(w->size());
  // The view box matches the widget's size one for one, so the coordinates used by render() are
  // those of the file.
  svg.setViewBox(QRect(QPoint(0, 0), w->size()));
  svg.setTitle(titre);
  svg.setDescription(QStringLiteral("Balsorine"));
  QPainter p;
  // begin() fails when the file cannot be opened for writing, which the caller then reports.
  if (!p.begin(&svg)) return false;
  // An SVG has no background of its own; without this fill, parts the widget leaves unpainted
  // would be transparent.
  p.fillRect(QRect(QPoint(0, 0), w->size()), Qt::white);
  w->render(&p);
  // The painter must end before the size is read, since that is when the generator finishes the
  // file. An empty file counts as a failure.
  return p.end() && QFileInfo(chemin).size() > 0;
}

// ---------------------------------------------------------------------------
// The window.

void FenetreResultats::Preparer(const QString& titre) {
  // Both constructors call this first: it makes the summary label and the grid that the drawing
  // code fills. It reads chemin_, so that member has to be set by then, which the initialiser
  // lists do.
  setObjectName(QStringLiteral("FenetreResultats"));
  setWindowTitle(QStringLiteral("%1 – %2").arg(titre, QFileInfo(chemin_).fileName()));
  // Closed as a document window is: Escape or Ctrl+W.
  for (const QKeySequence& touche : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* raccourci = new QShortcut(touche, this);
    raccourci->setContext(Qt::WindowShortcut);
    connect(raccourci, &QShortcut::activated, this, &QWidget::close);
  }
  // The label has no parent yet; it gets one when Finir puts it in the window's layout.
  resume_ = new QLabel;
  resume_->setObjectName(QStringLiteral("Resume"));
  resume_->setWordWrap(true);
  resume_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grille_ = new QGridLayout;
  grille_->setSpacing(8);
  // The grid is given a host widget now, so the charts added to it get a parent at once, and Finir
  // can reach the host through the grid's parentWidget().
  auto* contenu = new QWidget;
  contenu->setLayout(grille_);
}

void FenetreResultats::Finir() {
  // Called last, once the grid is filled: it puts the grid's widget in a scroll area below the
  // summary.
  auto* defilement = new QScrollArea;
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  defilement->setWidget(grille_->parentWidget());
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(8, 8, 8, 8);
  l->addWidget(resume_);
  // The stretch of 1 gives spare height to the charts, not to the summary.
  l->addWidget(defilement, 1);
  // Two charts at their least width of 440 with the 8-pixel gap take 888 pixels, so both columns
  // fit without scrolling sideways.
  resize(1000, 860);
  AccepterDepotsResultats(this);
}

FenetreResultats::FenetreResultats(ResultatsExperience resultats, const QString& chemin, QWidget* parent)
    : QWidget(parent, Qt::Window), sorte_(SorteResultats::Experience), resultats_(std::move(resultats)), chemin_(chemin) {
  Preparer(QStringLiteral("Résultats d'expérience"));
  const QFileInfo fichier(chemin);
  // The parameter has been moved into the member and must not be read any more, so the rest works
  // from the member.
  const ResultatsExperience& r = resultats_;
  // The rows come in the grid's order, every key count with every order and
  // seed: fewer rows than that product is a file cut short.
  const int grille = r.NbValeursCles() * r.NbOrdres() * r.NbGraines();
  // An empty file is told apart first, as its product of counts says nothing. Then, with 5 key
  // counts, 3 orders and 4 seeds, 60 rows are expected: 47 rows read as "47 cellules sur 60". When
  // the rows reach the product but the file is marked as cut, the true total is unknown and "plus"
  // stands in its place.
  if (r.NbCellules() == 0)
    resume_->setText(QStringLiteral("« %1 » : l'en-tête seul, aucune ligne de résultats.").arg(fichier.fileName()));
  else if (r.NbCellules() < grille || r.Coupe())
    resume_->setText(QStringLiteral("« %1 » est incomplet : %2 sur %3 (%4 de clés × %5 × %6) ; %7, %8.\n"
                                  "Chaque point est la moyenne sur les graines dont l'étape a abouti.")
                         .arg(fichier.fileName(), Pluriel(r.NbCellules(), "cellule"),
                              r.NbCellules() < grille ? QString::number(grille) : QStringLiteral("plus"),
                              Pluriel(r.NbValeursCles(), "nombre"), Pluriel(r.NbOrdres(), "ordre"),
                              Pluriel(r.NbGraines(), "graine"), Pluriel(r.NbCellules() - r.NbArretees(), "aboutie"),
                              Pluriel(r.NbArretees(), "arrêtée")));
  else
    resume_->setText(QStringLiteral("« %1 » : %2 (%3 de clés × %4 × %5) ; %6, %7.\n"
                                  "Chaque point est la moyenne sur les graines dont l'étape a abouti ; "
                                  "le chargement montre aussi l'écart du plus petit au plus grand.")
                       .arg(fichier.fileName(), Pluriel(r.NbCellules(), "cellule"), Pluriel(r.NbValeursCles(), "nombre"),
                            Pluriel(r.NbOrdres(), "ordre"), Pluriel(r.NbGraines(), "graine"),
                            Pluriel(r.NbCellules() - r.NbArretees(), "aboutie"), Pluriel(r.NbArretees(), "arrêtée")));

  // Draws one measure, one curve per order, on a chart whose axes are still the value axes it was
  // built with. The ranges are left alone here and set later for the charts together.
  const auto parOrdre = [&](GraphiqueResultats* g, Mesure m, bool bande) {
    QChart* c = g->chart();
    QValueAxis* x = static_cast<QValueAxis*>(c->axes(Qt::Horizontal).front());
    QValueAxis* y = static_cast<QValueAxis*>(c->axes(Qt::Vertical).front());
    for (const SerieOrdre& s : r.Series()) {
      // The order serves as an index into the table of three colours, and into LibellesOrdres for
      // the names, so it must lie between 0 and 2.
      const QColor couleur = CouleursOrdres[s.Ordre];
      if (bande) {
        auto* bas = new QLineSeries(c);
        auto* haut = new QLineSeries(c);
        for (const PointResultats& p : s.Points)
          if (p.De(m).N > 0) {
            bas->append(p.Cles, p.De(m).Min);
            haut->append(p.Cles, p.De(m).Max);
          }
        // The curve below keeps the same points as the band, those with N above 0, so an empty
        // edge means there is no curve to draw either.
        if (haut->count() == 0) continue;
        AjouterBande(c, haut, bas, QString::fromUtf8(LibellesOrdres[s.Ordre]), couleur, x, y);
      }
      QLineSeries* courbe = Courbe(s, m, QString::fromUtf8(LibellesOrdres[s.Ordre]), QPen(couleur, 2));
      // An empty curve would still take a place in the legend. It has not been added to the chart,
      // so it has to be deleted here.
      if (courbe->count() == 0) {
        delete courbe;
        continue;
      }
      c->addSeries(courbe);
      courbe->attachAxis(x);
      courbe->attachAxis(y);
    }
  };

  GraphiqueResultats* g = Ajouter(QStringLiteral("Chargement des serveurs"), QStringLiteral("Chargement (%)"),
                                  QStringLiteral("chargement"));
  parOrdre(g, Mesure::Chargement, true);
  g = Ajouter(QStringLiteral("Nombre de serveurs"), QStringLiteral("Serveurs"), QStringLiteral("serveurs"));
  parOrdre(g, Mesure::Serveurs, false);
  g = Ajouter(QStringLiteral("Multicasts pour mille clés"), QStringLiteral("Multicasts / 1000 clés"),
              QStringLiteral("multicasts"));
  parOrdre(g, Mesure::MulticastsParMille, false);

  // The corrections: Algorithm A in a full line, B dashed, in the colour of
  // the order.
  g = Ajouter(QStringLiteral("Corrections d'image pour mille clés"),
              QStringLiteral("Appels à A et B / 1000 clés"), QStringLiteral("corrections"));
  {
    QChart* c = g->chart();
    // Six curves: their names stand beside the chart rather than below it.
    c->legend()->setAlignment(Qt::AlignRight);
    for (const SerieOrdre& s : r.Series()) {
      const QColor couleur = CouleursOrdres[s.Ordre];
      const QString ordre = QString::fromUtf8(LibellesOrdres[s.Ordre]);
      const struct {
        Mesure m;
        const char* algo;
        Qt::PenStyle style;
      } algos[] = {{Mesure::AlgoAParMille, "A", Qt::SolidLine}, {Mesure::AlgoBParMille, "B", Qt::DashLine}};
      // Both algorithms take the colour of their order, and the pen style and marker tell them
      // apart. Three orders by two algorithms make the six legend entries.
      for (const auto& a : algos) {
        QLineSeries* courbe = Courbe(s, a.m, QStringLiteral("%1, %2").arg(ordre, a.algo),
                                     QPen(couleur, 2, a.style));
        if (courbe->count() == 0) {
          delete courbe;
          continue;
        }
        // A's points are round, B's are diamonds: the two stay apart where
        // their curves meet, and in black and white.
        if (a.m == Mesure::AlgoBParMille) courbe->setLightMarker(Losange(couleur));
        c->addSeries(courbe);
        courbe->attachAxis(c->axes(Qt::Horizontal).front());
        courbe->attachAxis(c->axes(Qt::Vertical).front());
      }
    }
  }
  // This fifth chart depends on the file, which is why the place of the stopped cells further down
  // is worked out from the number of charts.
  if (r.AvecConvergence()) {
    g = Ajouter(QStringLiteral("Transformations du client qui converge"), QStringLiteral("Transformations"),
                QStringLiteral("convergence"));
    parOrdre(g, Mesure::ConvTransformations, false);
  }

  // The axes: from 0 to a little above the greatest value (the band's too).
  for (GraphiqueResultats* v : graphiques_) {
    double xMax = 0, yMax = 0;
    for (QAbstractSeries* s : v->chart()->series()) {
      QXYSeries* xy = qobject_cast<QXYSeries*>(s);
      // An area is not a QXYSeries, so the first cast gives null for it. Its upper edge holds the
      // greatest values, which can lie well above the curve of means.
      if (auto* zone = qobject_cast<QAreaSeries*>(s)) xy = zone->upperSeries();
      if (!xy) continue;
      for (const QPointF& p : xy->points()) {
        xMax = std::max(xMax, p.x());
        yMax = std::max(yMax, p.y());
      }
    }
    auto* x = static_cast<QValueAxis*>(v->chart()->axes(Qt::Horizontal).front());
    auto* y = static_cast<QValueAxis*>(v->chart()->axes(Qt::Vertical).front());
    // No value at all: the axes of an empty chart.
    if (xMax == 0) xMax = 100;
    // A maximum left at 0 would give a range of no height; the one for x would also send log10 to
    // minus infinity below.
    if (yMax == 0) yMax = 10;
    // The key counts end a little before the axis, its marks at round
    // steps (1, 2 or 5 times a power of ten) up to the greatest count.
    double pas = std::pow(10.0, std::floor(std::log10(xMax / 6)));
    // The step is rebuilt from the same power of ten each time, not multiplied on. For 5000 keys
    // the base is 100, then 200 and 500 still give more than 7 steps, and 1000 gives 5. For 1000
    // keys it stops at 200.
    for (const double f : {2.0, 5.0, 10.0})
      if (xMax / pas > 7) pas = std::pow(10.0, std::floor(std::log10(xMax / 6))) * f;
    // Key counts are whole, so a step below 1 makes no sense: a greatest count of 3 would give
    // 0.5, raised to 1 here.
    pas = std::max(pas, 1.0);
    // With 1000 as the greatest count the axis ends at 1040, which leaves room for the last
    // point's marker while the last mark stays at 1000.
    x->setRange(0, xMax * 1.04);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(pas);
    x->setLabelFormat(QStringLiteral("%.0f"));
    y->setRange(0, yMax * 1.08);
    y->setTickCount(6);
    // This widens the range to round values and may change the number of ticks, so the label
    // format on the next line has to read the maximum afterwards.
    y->applyNiceNumbers();
    y->setLabelFormat(y->max() >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    if (v->chart()->series().isEmpty()) v->chart()->legend()->hide();
  }

  // The stopped cells, grouped by their stop.
  auto* cadreArrets = new QWidget;
  auto* la = new QVBoxLayout(cadreArrets);
  la->setContentsMargins(0, 0, 0, 0);
  titreArrets_ = new QLabel;
  titreArrets_->setObjectName(QStringLiteral("TitreArrets"));
  titreArrets_->setFont(Police(12, true));
  titreArrets_->setWordWrap(true);
  arrets_ = new QTreeWidget;
  arrets_->setObjectName(QStringLiteral("Arrets"));
  arrets_->setHeaderLabels({QStringLiteral("Arrêt / cellules"), QStringLiteral("Nombre"), QStringLiteral("Graines")});
  arrets_->setMinimumSize(440, 200);
  la->addWidget(titreArrets_);
  la->addWidget(arrets_, 1);
  // The title label and the tree must exist by now, as this fills both.
  RemplirArrets();
  // Charts fill the grid two to a row. With 4 of them the list takes row 2 across both columns;
  // with 5 it takes the free cell at row 2, column 1, beside the last chart.
  const int n = static_cast<int>(graphiques_.size());
  if (n % 2 == 0)
    grille_->addWidget(cadreArrets, n / 2, 0, 1, 2);
  else
    grille_->addWidget(cadreArrets, n / 2, 1);
  Finir();
}

FenetreResultats::FenetreResultats(ResultatsEtude etude, const QString& chemin, QWidget* parent)
    : QWidget(parent, Qt::Window), sorte_(SorteResultats::Etude), etude_(std::move(etude)), chemin_(chemin) {
  Preparer(QStringLiteral("Résultats d'étude"));
  // The drawing comes between the two shared steps: it needs the label and grid from Preparer, and
  // Finir then wraps the result in the scroll area.
  DessinerEtude();
  Finir();
}

void FenetreResultats::DessinerEtude() {
  const ResultatsEtude& r = etude_;
  const QString fichier = QFileInfo(chemin_).fileName();
  // Which axes are logarithmic, said once for all the charts.
  QStringList logs;
  // The key axis is mentioned once if a single chart has it logarithmic, whereas vertical axes are
  // listed by chart title.
  bool cleLog = false;
  for (const GraphiqueEtude& g : r.Graphiques()) {
    cleLog = cleLog || g.X.Log;
    if (g.Y.Log) logs << QStringLiteral("« %1 »").arg(Texte(g.Titre));
  }
  QString echelles;
  if (cleLog && !logs.isEmpty())
    echelles = QStringLiteral(" Échelle logarithmique pour les clés insérées, et pour l'axe vertical de %1.").arg(logs.join(" et de "));
  else if (cleLog)
    echelles = QStringLiteral(" Échelle logarithmique pour les clés insérées.");
  if (r.NbLignes() == 0) {
    resume_->setText(QStringLiteral("« %1 » : l'en-tête seul, aucune ligne d'étude.").arg(fichier));
  } else {
    // More groups than capacities means that some capacity has several curves, so the text then
    // names order and number of clients too. The eight values go in with one arg() call, so a "%1"
    // inside a file name is not taken for a place to fill.
    resume_->setText(QStringLiteral("« %1 »%2 : %3 (%4, %5), %6.\nUne courbe par %7 ; chaque point est la moyenne sur "
                                    "les graines, le chargement montre aussi l'écart du plus petit au plus grand.%8")
                         .arg(fichier, r.Coupe() ? QStringLiteral(" est incomplet (sa dernière ligne est coupée)") : QString(),
                              Pluriel(r.NbEtudes(), "étude"), Pluriel(r.NbCapacites(), "capacité"),
                              Pluriel(r.NbGraines(), "graine"), Pluriel(r.NbLignes(), "ligne"),
                              r.Groupes().size() > static_cast<size_t>(r.NbCapacites())
                                  ? QStringLiteral("capacité, ordre et nombre de clients")
                                  : QStringLiteral("capacité"),
                              echelles));
  }
  // The sentence is appended to the label's present text, so this has to stay after both branches
  // above that set it.
  if (!r.Arrets().empty()) {
    QStringList arrets;
    for (const std::string& a : r.Arrets()) arrets << Texte(a);
    resume_->setText(resume_->text() + QStringLiteral("\n%1 en chemin (leurs lignes d'avant l'arrêt sont tracées) : %2.")
                                           .arg(r.Arrets().size() > 1 ? QStringLiteral("%1 études arrêtées").arg(r.Arrets().size())
                                                                       : QStringLiteral("Une étude arrêtée"),
                                                arrets.join(QStringLiteral(" ; "))));
  }

  for (const GraphiqueEtude& d : r.Graphiques()) {
    GraphiqueResultats* g = Ajouter(Texte(d.Titre), Texte(d.Y.Titre), Texte(d.Nom));
    QChart* c = g->chart();
    // The axes are laid out before any series is attached, because PoserAxe may replace the
    // chart's axis by a new one.
    QAbstractAxis* x = PoserAxe(c, d.X, Qt::Horizontal);
    QAbstractAxis* y = PoserAxe(c, d.Y, Qt::Vertical);
    for (const CourbeEtude& k : d.Courbes) {
      // The same index picks the group and its colour, so a group keeps one colour from chart to
      // chart.
      const GroupeEtude& groupe = r.Groupes()[k.Groupe];
      const QColor couleur = CouleurGroupe(k.Groupe);
      if (k.Bande) {
        auto* bas = new QLineSeries(c);
        auto* haut = new QLineSeries(c);
        for (const PointCourbe& p : k.Points) {
          bas->append(p.X, p.Min);
          haut->append(p.X, p.Max);
        }
        AjouterBande(c, haut, bas, Texte(k.Nom), couleur, x, y);
      }
      auto* courbe = new QLineSeries;
      courbe->setName(Texte(k.Nom));
      courbe->setPen(QPen(couleur, 2, k.Tirets ? Qt::DashLine : Qt::SolidLine));
      // A study has a row every sample: its points shown only when few.
      courbe->setPointsVisible(k.Points.size() <= 40);
      courbe->setMarkerSize(5);
      std::vector<std::pair<double, QString>> textes;
      for (const PointCourbe& p : k.Points) {
        courbe->append(p.X, p.Y);
        textes.emplace_back(p.X, TextePointEtude(groupe, k, p));
      }
      // The distance under the mouse follows the scale of this chart's key axis, so the nearest
      // point is the one that looks nearest.
      Expliquer(courbe, std::move(textes), d.X.Log);
      c->addSeries(courbe);
      courbe->attachAxis(x);
      courbe->attachAxis(y);
      // The marker exists once the series is in the chart, so it is hidden after addSeries and not
      // before. The curve itself stays visible.
      if (!k.EnLegende)
        for (QLegendMarker* mk : c->legend()->markers(courbe)) mk->setVisible(false);
    }
    if (c->series().isEmpty()) c->legend()->hide();
  }

  // A new client's convergence, per curve.
  std::vector<const GroupeEtude*> convergences;
  for (const GroupeEtude& g : r.Groupes())
    if (g.Convergence.Cles.N > 0) convergences.push_back(&g);
  // A study without convergence data gets no table at all. Going on with an empty list would also
  // leave sizeHintForRow(0) below without a row to measure.
  if (convergences.empty()) return;
  auto* cadre = new QWidget;
  auto* l = new QVBoxLayout(cadre);
  l->setContentsMargins(0, 0, 0, 0);
  auto* titre = new QLabel(QStringLiteral("Convergence d'un nouveau client (moyennes sur les graines)"));
  titre->setFont(Police(12, true));
  titre->setWordWrap(true);
  convergence_ = new QTreeWidget;
  convergence_->setObjectName(QStringLiteral("Convergence"));
  convergence_->setRootIsDecorated(false);
  convergence_->setHeaderLabels({QStringLiteral("Étude"), QStringLiteral("Graines"), QStringLiteral("Serveurs"),
                                 QStringLiteral("Clés adressées"), QStringLiteral("Dernière correction à la clé"),
                                 QStringLiteral("Corrections"), QStringLiteral("Noeuds de l'image")});
  // Columns count from 0, so 4 is the fifth heading, the one on the last correction. Adding a
  // column before it means changing this number.
  convergence_->headerItem()->setToolTip(
      4, QStringLiteral("Le rang de la clé à laquelle l'image du nouveau client a été corrigée pour la dernière fois "
                        "(0 : jamais) ; à partir de là, son image ne change plus."));
  for (const GroupeEtude* g : convergences) {
    const ConvergenceEtude& v = g->Convergence;
    // The seven cells stand in the order of the headings above. Passing the tree as parent appends
    // the row, and the tree owns it.
    auto* ligne = new QTreeWidgetItem(convergence_, {Texte(g->Libelle), QString::number(v.Cles.N), Nombre(v.Serveurs.Moyenne),
                                                     Nombre(v.Cles.Moyenne), Nombre(v.DerniereCorrection.Moyenne),
                                                     Nombre(v.Corrections.Moyenne), Nombre(v.Noeuds.Moyenne)});
    for (int k = 1; k < 7; ++k) ligne->setTextAlignment(k, Qt::AlignRight | Qt::AlignVCenter);
  }
  // The widths are fitted to the contents, so this has to wait until the rows are in.
  for (int k = 0; k < 7; ++k) convergence_->resizeColumnToContents(k);
  // By default the last column takes the spare width; it is turned off so that the study's name,
  // in column 0, can take it instead.
  convergence_->header()->setStretchLastSection(false);
  convergence_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // As high as its rows.
  convergence_->setFixedHeight(convergence_->header()->sizeHint().height() +
                               static_cast<int>(convergences.size()) * convergence_->sizeHintForRow(0) +
                               2 * convergence_->frameWidth() + 4);
  l->addWidget(titre);
  l->addWidget(convergence_, 1);
  // The table goes on the first row below the charts, across both columns: row 2 for 4 charts, row
  // 3 for 5, where the lone fifth chart occupies row 2.
  grille_->addWidget(cadre, static_cast<int>(graphiques_.size() + 1) / 2, 0, 1, 2);
}

GraphiqueResultats* FenetreResultats::Ajouter(const QString& titre, const QString& axeY, const QString& nom) {
  // The proposed image name joins the data file's name and the chart's: "serie.csv" with
  // "chargement" gives "serie_chargement". Just the last suffix is dropped, so "a.b.csv" keeps
  // "a.b".
  auto* g = new GraphiqueResultats(titre, axeY, QFileInfo(chemin_).completeBaseName() + "_" + nom);
  g->setObjectName(nom);
  g->Dossier = QFileInfo(chemin_).absolutePath();
  // The count is taken before the chart is added, so it is the new chart's index: the third, index
  // 2, lands in row 1, column 0. Both constructors rely on this layout to place what follows the
  // charts.
  const int n = static_cast<int>(graphiques_.size());
  grille_->addWidget(g, n / 2, n % 2);
  graphiques_.push_back(g);
  return g;
}

void FenetreResultats::RemplirArrets() {
  const ResultatsExperience& r = resultats_;
  if (r.NbArretees() == 0) {
    // A file without rows and a file whose cells succeeded both have no stopped cell, so the text
    // tells them apart.
    titreArrets_->setText(r.NbCellules() == 0 ? QStringLiteral("Aucune cellule dans ce fichier.")
                                              : QStringLiteral("Aucune cellule arrêtée."));
  } else {
    titreArrets_->setText(QStringLiteral("Cellules arrêtées : %1 sur %2, %3")
                              .arg(r.NbArretees())
                              .arg(r.NbCellules())
                              .arg(Pluriel(static_cast<int>(r.Arrets().size()), "arrêt") + " différent" +
                                   (r.Arrets().size() > 1 ? "s" : "")));
  }
  for (const Arret& a : r.Arrets()) {
    auto* haut = new QTreeWidgetItem(arrets_, {Texte(a.Statut), QString::number(a.Cellules.size())});
    haut->setToolTip(0, Texte(a.Statut));
    // Grouped by order, then by key count.
    std::map<std::pair<int, int>, std::vector<uint32_t>> groupes;
    // The map's key puts the order before the key count, so the groups come out sorted by order
    // and then by size, whatever the order of the rows in the file.
    for (const CelluleArretee& c : a.Cellules) groupes[{c.Ordre, c.Cles}].push_back(c.Graine);
    for (const auto& [cle, graines] : groupes)
      new QTreeWidgetItem(haut, {QStringLiteral("%1 clés, %2").arg(cle.second).arg(Texte(LibellesOrdres[cle.first])),
                                 QString::number(graines.size()), Graines(graines)});
    // Expanded after it has been placed in the tree and given its children, so the groups are
    // visible from the start.
    haut->setExpanded(true);
  }
  // The text of the stop takes the spare width, while the two other columns keep to their
  // contents. The last column's own stretching is turned off for that reason.
  arrets_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  arrets_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  arrets_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  arrets_->header()->setStretchLastSection(false);
}

FenetreResultats* OuvrirResultats(QWidget* parent, const QString& chemin) {
  try {
    const std::filesystem::path fichier = chemin.toStdString();
    // The file's content sort is settled first, since it chooses both the reader and the window's
    // constructor below.
    const SorteResultats sorte = SorteDuFichier(fichier);
    // Each new window over the main window, a step below and to the right
    // of the ones already open.
    int ouvertes = 0;
    // Just the visible windows directly under the parent are counted, before the new one is made,
    // so it does not count itself.
    if (parent)
      for (const FenetreResultats* autre : parent->findChildren<FenetreResultats*>(Qt::FindDirectChildrenOnly))
        ouvertes += autre->isVisible();
    // The file is read before the window is constructed. A read that throws therefore leaves no
    // half-built window behind, and control goes to the handlers below.
    auto* f = sorte == SorteResultats::Etude ? new FenetreResultats(ResultatsEtude::Lire(fichier), chemin, parent)
                                             : new FenetreResultats(ResultatsExperience::Lire(fichier), chemin, parent);
    // The window deletes itself when closed, so the pointer returned to the caller must not be
    // kept past that moment.
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Made smaller rather than moved when the screen has not the room
    // for it at its place in the cascade.
    if (parent) {
      // With 3 windows open the shift is 40 + 3 × 28 = 124 pixels each way. After ten the cascade
      // starts again at 40, which keeps it from walking off the screen.
      const QPoint decalage = QPoint(40, 40) + QPoint(28, 28) * (ouvertes % 10);
      if (const QScreen* ecran = parent->screen()) {
        const QRect zone = ecran->availableGeometry();
        const QPoint coin = parent->window()->frameGeometry().topLeft() + decalage;
        // The size is first cut to the room between the window's corner and the screen's lower
        // right, then raised to the least size. The least size wins when the room is too small,
        // even a negative one.
        f->resize(f->size().boundedTo(QSize(zone.right() - coin.x(), zone.bottom() - coin.y())).expandedTo(f->minimumSize()));
      }
      PlacerSur(f, parent->window(), decalage);
    }
    f->show();
    f->raise();
    f->activateWindow();
    return f;
  } catch (const ErreurResultats& e) {
    // The reader's own message is shown as it stands. Other exceptions, handled below, get the
    // file's path put in front, and both cases end in the null return.
    MontrerErreur(parent, std::string_view(e.what()));
  } catch (const std::exception& e) {
    MontrerErreur(parent, QStringLiteral("Le fichier « %1 » ne peut pas être lu : %2").arg(chemin, Texte(e.what())));
  }
  return nullptr;
}

void DemanderResultats(QWidget* parent) {
  const QString chemin = QFileDialog::getOpenFileName(
      parent, QStringLiteral("Ouvrir des résultats d'expérience"), QString(),
      QStringLiteral("Résultats d'expérience ou d'étude (*.csv);;Tous les fichiers (*)"));
  // The result is not needed: a file that cannot be read has already been reported by
  // OuvrirResultats. A cancelled dialog gives an empty path and opens nothing.
  if (!chemin.isEmpty()) OuvrirResultats(parent, chemin);
}

namespace {

// Keeps the button in the lower right corner of the chart it lies over.
class Coin : public QObject {
 public:
  // The filter is a child of the button, so it goes away with it and needs no owner of its own.
  Coin(QWidget* bouton, QWidget* sous) : QObject(bouton), bouton_(bouton), sous_(sous) {
    sous->installEventFilter(this);
    Placer();
  }
  bool eventFilter(QObject*, QEvent* e) override {
    // The button is not in a layout, so it has to be moved by hand whenever the widget below
    // changes place, size or becomes visible.
    if (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::Show) Placer();
    // The event is observed and passed on; returning true would keep the chart from handling its
    // own resizing.
    return false;
  }

 private:
  void Placer() {
    const QSize t = bouton_->sizeHint();
    // The lower right corner is translated into the coordinates of the button's parent, which must
    // be an ancestor of sous_. With that corner at (410, 320) and a button of 120 by 24, the
    // button goes to (286, 294).
    const QPoint bas = sous_->mapTo(bouton_->parentWidget(), QPoint(sous_->width(), sous_->height()));
    bouton_->setGeometry(bas.x() - t.width() - 4, bas.y() - t.height() - 2, t.width(), t.height());
    // Raised each time, so that the chart it lies over does not cover it.
    bouton_->raise();
  }
  QWidget* bouton_;
  QWidget* sous_;
};

// Opens the local files dropped on a window as results.
class Depots : public QObject {
 public:
  explicit Depots(QWidget* w) : QObject(w), fenetre_(w) {
    // The name is what AccepterDepotsResultats searches for to see whether the window already has
    // its filter; the two texts must stay the same.
    setObjectName(QStringLiteral("DepotsResultats"));
    w->setAcceptDrops(true);
    w->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both kinds. Both have to
      // be accepted, or the drop would be refused on the way.
      auto* d = static_cast<QDragMoveEvent*>(e);
      // A drag without local files is left to the window's own handling, as nothing is accepted
      // and the event goes on.
      if (Fichiers(d->mimeData()).isEmpty()) return false;
      d->acceptProposedAction();
      return true;
    }
    if (e->type() != QEvent::Drop) return false;
    auto* d = static_cast<QDropEvent*>(e);
    const QStringList fichiers = Fichiers(d->mimeData());
    if (fichiers.isEmpty()) return false;
    d->acceptProposedAction();
    // A results window's new ones go over the window it stands over.
    QWidget* hote = qobject_cast<FenetreResultats*>(fenetre_) ? fenetre_->parentWidget() : fenetre_;
    // Files open one after another, each shown before the next is counted, so they form a cascade.
    // One that cannot be read is reported and the loop goes on. The host may be null for a results
    // window without a parent, which OuvrirResultats allows for.
    for (const QString& f : fichiers) OuvrirResultats(hote, f);
    return true;
  }

 private:
  static QStringList Fichiers(const QMimeData* m) {
    QStringList r;
    // Web addresses and other remote links are dropped; a mixed drag keeps its local files, in the
    // order given.
    if (m && m->hasUrls())
      for (const QUrl& u : m->urls())
        if (u.isLocalFile()) r << u.toLocalFile();
    return r;
  }
  QWidget* fenetre_;
};

}  // namespace

// Calling this again for the same window does nothing, so several tabs of one window can ask for
// it. The search covers direct children, where the filter's constructor puts itself.
void AccepterDepotsResultats(QWidget* w) {
  if (!w->findChild<QObject*>(QStringLiteral("DepotsResultats"), Qt::FindDirectChildrenOnly)) new Depots(w);
}

QToolButton* AjouterBoutonResultats(QWidget* onglet, QWidget* sous) {
  // The button belongs to the tab, not to the chart it covers, so onglet has to be an ancestor of
  // sous for Coin to translate positions.
  auto* bouton = new QToolButton(onglet);
  bouton->setText(QStringLiteral("Ouvrir des résultats d'expérience…"));
  bouton->setObjectName(QStringLiteral("BoutonResultats"));
  bouton->setToolTip(QStringLiteral("Dessiner le fichier CSV d'une série d'expériences (balsorine-cli experience) ou d'études (balsorine-cli etude)"));
  bouton->setFont(Police(11));
  // The window is looked up at the click, because the tab may not yet stand in its final window
  // when the button is made.
  QObject::connect(bouton, &QToolButton::clicked, onglet, [onglet] { DemanderResultats(onglet->window()); });
  // No pointer is kept: the button owns this object as its child.
  new Coin(bouton, sous);
  // The window the tab stands in, once the window is built.
  QTimer::singleShot(0, onglet, [onglet] { AccepterDepotsResultats(onglet->window()); });
  return bouton;
}

}  // namespace balsorine
