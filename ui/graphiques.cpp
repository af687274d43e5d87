// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/graphiques.h"

#include <QChart>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHelpEvent>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>

#include "engine/etat.h"
#include "ui/boites.h"
#include "ui/dessin.h"
#include "ui/fenetre_resultats.h"
#include "ui/nombres.h"

namespace balsorine {

namespace {

using dessin::Encre;
using dessin::EncreClaire;
using dessin::Police;
// Pen of the convergence curve; its dashed plateau takes a lighter shade of the same blue, so the
// two read as one run.
const QColor Trait(37, 96, 216);

// The file asked for in that format ("png" or "svg"), offered in the
// working folder.
QString DemanderFichier(QWidget* parent, const char* nom, const QString& format) {
  return DemanderFichierImage(parent, QString::fromStdString(Etat.Dossier.string()), QString::fromLatin1(nom), format);
}

// The length is passed explicitly, so a bound is converted byte for byte, even past a zero byte,
// and an empty one gives an empty string.
QString Borne(const std::string& b) { return QString::fromLatin1(b.data(), static_cast<qsizetype>(b.size())); }

}  // namespace

// The chart owns the axis once it is added. No series is attached and no range or label format is
// set here: that is left to the caller.
QValueAxis* AjouterAxe(QChart* graphique, const QString& titre, Qt::Alignment place) {
  auto* a = new QValueAxis;
  a->setTitleText(titre);
  a->setTitleFont(Police(11, true));
  a->setTitleBrush(EncreClaire);
  a->setLabelsFont(Police(10));
  a->setLabelsBrush(EncreClaire);
  a->setGridLineColor(QColor(228, 232, 240));
  a->setLinePenColor(QColor(150, 160, 180));
  graphique->addAxis(a, place);
  return a;
}

bool EnregistrerImage(QWidget* w, const QString& chemin) {
  // Drawn again at twice the size of the screen, sharp enough to be printed.
  const qreal echelle = std::max<qreal>(2, w->devicePixelRatioF());
  // On a screen of ratio 1, a widget of 680 x 130 gives 1360 x 260 pixels; on one of ratio 3 the
  // factor is 3. A widget with no area gives a null pixmap, reported as a failure.
  QPixmap image(w->size() * echelle);
  if (image.isNull()) return false;
  // Must precede render: the widget paints in its own units, and without the ratio it would fill
  // only the top left part of the pixmap.
  image.setDevicePixelRatio(echelle);
  // A new pixmap holds undefined pixels, so it is filled before the widget draws over it.
  image.fill(Qt::white);
  w->render(&image);
  return image.save(chemin, "PNG");
}

// ---------------------------------------------------------------------------
// The convergence curve.

VueConvergence::VueConvergence(QWidget* parent) : QChartView(parent) {
  auto* graphique = new QChart;
  graphique->legend()->hide();
  graphique->setAnimationOptions(QChart::NoAnimation);
  graphique->setLocale(LocaleInterface());
  graphique->setLocalizeNumbers(true);
  graphique->setBackgroundRoundness(0);
  graphique->setMargins(QMargins(4, 2, 14, 2));
  graphique->layout()->setContentsMargins(0, 0, 0, 0);
  QLinearGradient fond(0, 0, 0, 1);
  // Coordinates from 0 to 1 span the height of the chart whatever its size, so the brush need not
  // be rebuilt on a resize.
  fond.setCoordinateMode(QGradient::ObjectBoundingMode);
  fond.setColorAt(0, QColor(252, 253, 255));
  fond.setColorAt(1, QColor(232, 237, 246));
  graphique->setBackgroundBrush(fond);
  graphique->setBackgroundPen(Qt::NoPen);
  graphique->setPlotAreaBackgroundBrush(QColor(255, 255, 255));
  graphique->setPlotAreaBackgroundVisible(true);
  graphique->setTitleFont(Police(12, true));
  graphique->setTitleBrush(Encre);

  courbe_ = new QLineSeries;
  courbe_->setName(QStringLiteral("Noeuds de l'image du client 5"));
  courbe_->setPen(QPen(Trait, 2));
  courbe_->setPointsVisible(true);
  courbe_->setMarkerSize(4);
  palier_ = new QLineSeries;
  palier_->setName(QStringLiteral("Image finale"));
  palier_->setPen(QPen(Trait.lighter(150), 1.5, Qt::DashLine));
  graphique->addSeries(courbe_);
  graphique->addSeries(palier_);

  auto axe = [graphique](const QString& titre, Qt::Alignment place) {
    QValueAxis* a = AjouterAxe(graphique, titre, place);
    // "%i" gives empty labels once the chart writes its numbers in the
    // interface's language; "%.0f" gives the same whole numbers.
    a->setLabelFormat(QStringLiteral("%.0f"));
    return a;
  };
  axeX_ = axe(QStringLiteral("Clés lues"), Qt::AlignBottom);
  axeY_ = axe(QStringLiteral("Noeuds de l'image"), Qt::AlignLeft);
  // A series can be attached only to an axis of the same chart, so this comes after both addSeries
  // and AjouterAxe. Sharing the axes puts the plateau on the curve's scale.
  for (QLineSeries* s : {courbe_, palier_}) {
    s->attachAxis(axeX_);
    s->attachAxis(axeY_);
  }

  // A child of the chart: it is deleted with it and appears in the saved picture. The high z value
  // keeps it above the plot area.
  phrase_ = new QGraphicsSimpleTextItem(graphique);
  phrase_->setFont(Police(12));
  phrase_->setBrush(EncreClaire);
  phrase_->setZValue(10);

  setChart(graphique);
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::NoFrame);
  setMinimumHeight(160);
  // The plot area also moves without a resize, when the axis labels change width, and the sentence
  // has to be centred again.
  connect(graphique, &QChart::plotAreaChanged, this, [this] { PlacerPhrase(); });
  menu_ = MenuPngSvg(this, [this](const QString& format) { EnregistrerSous(format); });
  // Called directly rather than through Vider, so the axes, title and sentence have a first state
  // at once, with no work left pending.
  ViderMaintenant(QStringLiteral("Pas encore de convergence : cliquez sur « Convergence » après une exécution."));
}

void VueConvergence::Differer(std::function<void()> travail) {
  enAttente_.Differer(std::move(travail), isVisible());
}

void VueConvergence::Resoudre() const { enAttente_.Faire(); }

void VueConvergence::showEvent(QShowEvent* e) {
  Resoudre();
  QChartView::showEvent(e);
}

void VueConvergence::Montrer(const std::vector<PointConvergence>& points, int clesLues) {
  // The points are captured by copy, since the work may run long after the caller's vector is
  // gone.
  Differer([this, points, clesLues] { MontrerMaintenant(points, clesLues); });
}

void VueConvergence::Vider(const QString& phrase) {
  Differer([this, phrase] { ViderMaintenant(phrase); });
}

// Points must come in reading order: the last one is taken as the final image. With points (10, 2)
// and (50, 5) and 200 keys read, the plateau runs from (50, 5) to (200, 5); if the last point is
// already at the last key, there is none.
void VueConvergence::MontrerMaintenant(const std::vector<PointConvergence>& points, int clesLues) {
  QList<QPointF> xy;
  // Starting at 2 keeps the vertical axis from collapsing when there is no point; the horizontal
  // one is kept at least 1 wide for the same reason.
  int noeuds = 2;
  for (const PointConvergence& p : points) {
    xy.append(QPointF(p.Cles, p.Noeuds));
    noeuds = std::max(noeuds, p.Noeuds);
  }
  courbe_->replace(xy);
  // The points are marked while they stay apart.
  courbe_->setPointsVisible(points.size() <= 80);
  palier_->clear();
  if (!points.empty() && clesLues > points.back().Cles) {
    palier_->append(points.back().Cles, points.back().Noeuds);
    palier_->append(clesLues, points.back().Noeuds);
  }
  axeX_->setRange(0, std::max(clesLues, 1));
  // applyNiceNumbers changes the tick count as well as the range, so the count is set again before
  // each call; otherwise a run would start from what the previous one left.
  axeX_->setTickCount(6);
  axeX_->applyNiceNumbers();
  // Leaves 8 % above the highest point before rounding: 25 nodes give a top of 27.
  axeY_->setRange(0, noeuds * 1.08);
  axeY_->setTickCount(5);
  axeY_->applyNiceNumbers();

  // A single arg fills both %2: 3 gives "3 clés lues", while 0 and 1 stay singular, as French
  // wants.
  const QString cles = QStringLiteral("%1 clé%2 lue%2").arg(clesLues).arg(clesLues > 1 ? "s" : "");
  if (points.empty()) {
    chart()->setTitle(QStringLiteral("Convergence du client 5 : aucune transformation, %1").arg(cles));
    phrase_->setText(QStringLiteral("Un seul serveur : l'image initiale du client 5 suffit."));
  } else {
    chart()->setTitle(QStringLiteral("Convergence du client 5 : %1 transformation%2, %3, image finale de %4 noeuds")
                          .arg(points.size())
                          .arg(points.size() > 1 ? "s" : "")
                          .arg(cles)
                          .arg(points.back().Noeuds));
    phrase_->setText(QString());
  }
  PlacerPhrase();
}

void VueConvergence::ViderMaintenant(const QString& phrase) {
  courbe_->clear();
  palier_->clear();
  // Round ranges chosen with their tick counts, a mark every 20 keys and every 5 nodes, so
  // applyNiceNumbers is not needed.
  axeX_->setRange(0, 100);
  axeX_->setTickCount(6);
  axeY_->setRange(0, 20);
  axeY_->setTickCount(5);
  chart()->setTitle(QStringLiteral("Convergence du client 5"));
  phrase_->setText(phrase);
  PlacerPhrase();
}

QString VueConvergence::Phrase() const {
  Resoudre();
  return phrase_->text();
}

void VueConvergence::PlacerPhrase() {
  const QRectF zone = chart()->plotArea();
  const QRectF texte = phrase_->boundingRect();
  // The position of the item is its origin, not its middle, hence the subtraction: a text of 200 x
  // 16 centred on (300, 100) is placed at (200, 92).
  phrase_->setPos(zone.center() - texte.center());
}

void VueConvergence::resizeEvent(QResizeEvent* e) {
  // The base class first gives the chart its new size; the plot area read by PlacerPhrase would
  // otherwise be the old one.
  QChartView::resizeEvent(e);
  PlacerPhrase();
}

void VueConvergence::EnregistrerSous(const QString& format) {
  const QString chemin = DemanderFichier(this, "convergence", format);
  if (!chemin.isEmpty()) Enregistrer(chemin);
}

bool VueConvergence::Enregistrer(const QString& chemin) {
  // Needed before the call below, whose title argument would otherwise be that of the previous
  // run.
  Resoudre();
  return EnregistrerPngOuSvg(this, chemin, chart()->title());
}

// ---------------------------------------------------------------------------
// The partition.

namespace {
constexpr int HauteurTitre = 20;
constexpr int HauteurLegende = 18;
constexpr int Marge = 8;
QString TitrePartition() { return QStringLiteral("Partition de l'espace des clés"); }
}  // namespace

VuePartition::VuePartition(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  menu_ = MenuPngSvg(this, [this](const QString& format) { EnregistrerSous(format); });
  Vider(QStringLiteral("Pas encore de partition : cliquez sur « Exécuter »."));
}

void VuePartition::Montrer(std::vector<SegmentPartition> segments, const QString& titre) {
  // Drops the pending loader first, so that a later Resoudre cannot replace these segments with
  // older ones.
  charger_.Oublier();
  segments_ = std::move(segments);
  titre_ = titre.isEmpty() ? TitrePartition() : titre;
  serveurs_ = cles_ = sansCles_ = 0;
  for (const SegmentPartition& g : segments_) {
    // Interval 1 of a server stands for the server and holds its keys; the higher numbers are
    // intervals kept without a key. Segments numbered 1, 1, 2 count as two servers and one such
    // interval.
    if (g.Intervalle == 1) {
      ++serveurs_;
      cles_ += g.NbCles();
    } else {
      ++sansCles_;
    }
  }
  // An empty sentence is what makes paintEvent draw the partition instead of a text.
  phrase_.clear();
  update();
}

void VuePartition::Vider(const QString& phrase) {
  charger_.Oublier();
  segments_.clear();
  titre_ = TitrePartition();
  serveurs_ = cles_ = sansCles_ = 0;
  phrase_ = phrase;
  update();
}

void VuePartition::Differer(std::function<void()> charger) {
  // With false the work waits even when the widget is visible: update asks for a paint, and
  // paintEvent runs it. A hidden widget gets no paint, so the loader stays pending.
  charger_.Differer(std::move(charger), false);
  update();
}

void VuePartition::Resoudre() const { charger_.Faire(); }

QSize VuePartition::sizeHint() const { return QSize(680, 130); }
QSize VuePartition::minimumSizeHint() const { return QSize(320, 100); }

// At 680 x 130 the zone is 664 x 86, from y = 22 to 108, and the legend starts at 111. The lower
// bound of 1 keeps it from being empty or negative in a tiny widget. Painting and tooltips both
// use it, so they agree on where a segment lies.
QRectF VuePartition::ZoneDessin() const {
  return QRectF(Marge, HauteurTitre + 2, std::max(1, width() - 2 * Marge),
                std::max(1, height() - HauteurTitre - HauteurLegende - 6));
}

void VuePartition::paintEvent(QPaintEvent*) {
  // Comes before any member is read, as the loader replaces the segments, the counts, the title
  // and the sentence.
  Resoudre();
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient fond(0, 0, 0, height());
  fond.setColorAt(0, QColor(252, 253, 255));
  fond.setColorAt(1, QColor(232, 237, 246));
  p.fillRect(rect(), fond);

  const QRectF ligneTitre(Marge + 2, 2, width() - 2 * Marge - 4, HauteurTitre);
  p.setPen(Encre);
  p.setFont(Police(12, true));
  p.drawText(ligneTitre, Qt::AlignLeft | Qt::AlignVCenter, titre_);
  if (!phrase_.isEmpty()) {
    p.setFont(Police(12));
    p.setPen(EncreClaire);
    p.drawText(rect().adjusted(Marge, HauteurTitre, -Marge, 0), Qt::AlignCenter | Qt::TextWordWrap, phrase_);
    return;
  }
  p.setFont(Police(10));
  p.setPen(EncreClaire);
  QString resume = QStringLiteral("%1 serveur%2, %3 clé%4").arg(serveurs_).arg(serveurs_ > 1 ? "s" : "").arg(cles_).arg(cles_ > 1 ? "s" : "");
  if (sansCles_ > 0)
    resume += QStringLiteral(", %1 intervalle%2 gardé%2 sans clé").arg(sansCles_).arg(sansCles_ > 1 ? "s" : "");
  p.drawText(ligneTitre, Qt::AlignRight | Qt::AlignVCenter, resume);

  DessinerPartition(p, ZoneDessin(), segments_);

  // The legend: the shades of the fill, then the hatching.
  const QRectF bande = BandePartition(ZoneDessin());
  double x = bande.left();
  const double y = height() - HauteurLegende - 1;
  p.setFont(Police(10));
  const QFontMetricsF mesure(p.font());
  // Both helpers draw at x and then move it to the right, so the order of the calls below is the
  // layout of the legend.
  auto texte = [&](const QString& t) {
    p.setPen(EncreClaire);
    p.drawText(QRectF(x, y, mesure.horizontalAdvance(t) + 2, HauteurLegende), Qt::AlignLeft | Qt::AlignVCenter, t);
    x += mesure.horizontalAdvance(t) + 6;
  };
  auto pastille = [&](const QBrush& fond, const QBrush& motif) {
    const QRectF r(x, y + 4, 14, HauteurLegende - 8);
    p.fillRect(r, fond);
    if (motif.style() != Qt::NoBrush) p.fillRect(r, motif);
    p.setPen(QColor(150, 160, 180));
    p.drawRect(r);
    x += 17;
  };
  texte(QStringLiteral("Clés dans la case :"));
  // CapaciteCase is included: a case holds from 0 to CapaciteCase keys, which makes one more shade
  // than the capacity.
  for (int k = 0; k <= CapaciteCase; ++k) {
    pastille(CouleurRemplissage(k), Qt::NoBrush);
    texte(QString::number(k));
  }
  x += 10;
  pastille(FondSansCle, HachureSansCle());
  texte(QStringLiteral("intervalle gardé sans clé"));
}

bool VuePartition::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    Resoudre();
    auto* aide = static_cast<QHelpEvent*>(e);
    const QRectF bande = BandePartition(ZoneDessin());
    // Only x goes to SegmentSous, so the height is checked here by contains; outside the band the
    // index is -1 and any tip still shown is hidden.
    const int i = bande.contains(aide->pos()) ? SegmentSous(ZoneDessin(), segments_, aide->pos().x()) : -1;
    if (i < 0) {
      QToolTip::hideText();
      e->ignore();
      return true;
    }
    const SegmentPartition& g = segments_[static_cast<size_t>(i)];
    // The interval is open below and closed above: a key equal to Sup belongs to it, one equal to
    // Inf does not. Both bounds go in through one arg call, so a "%" inside the first is not taken
    // for a place marker.
    QString t = QStringLiteral("Serveur %1, intervalle %2 : ]%3, %4]")
                    .arg(g.Serveur)
                    .arg(g.Intervalle)
                    .arg(Borne(g.Inf), Borne(g.Sup));
    if (g.Intervalle > 1) {
      t += QStringLiteral("\ngardé sans clé");
    } else if (g.Cles.empty()) {
      t += QStringLiteral("\ncase vide");
    } else {
      QStringList cles;
      for (const std::string& c : g.Cles) cles << Borne(c);
      // The keys are inserted last, so nothing in them is read as a place marker.
      t += QStringLiteral("\n%1 clé%2 : %3").arg(g.NbCles()).arg(g.NbCles() > 1 ? "s" : "").arg(cles.join(", "));
    }
    QToolTip::showText(aide->globalPos(), t, this);
    return true;
  }
  return QWidget::event(e);
}

void VuePartition::EnregistrerSous(const QString& format) {
  const QString chemin = DemanderFichier(this, "partition", format);
  if (!chemin.isEmpty()) Enregistrer(chemin);
}

// No call to Resoudre is needed: Titre makes it while the arguments are evaluated, before the
// picture is written.
bool VuePartition::Enregistrer(const QString& chemin) { return EnregistrerPngOuSvg(this, chemin, Titre()); }

}  // namespace balsorine
