// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chemin_diagramme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/boites.h"
#include "ui/chemin_dessin.h"
#include "ui/fenetre_resultats.h"
#include "ui/presentation.h"

namespace balsorine {

using namespace dessin_chemin;

namespace {

// The chart: the lane headers, then one row per step.
constexpr double Marge = 12, HautEntete = 26, DebutEtapes = 48, HauteurEtape = 30;
// Bounds of the lane width that Montrer computes. Beyond the upper one, labels are cut with an
// ellipsis.
constexpr double PasMin = 120, PasMax = 260;

// Fills a triangular arrowhead whose tip is at bout. sens is 1 for an arrow to the right and -1 to
// the left, and puts the base 8 pixels behind the tip.
void Pointe(QPainter& p, QPointF bout, double sens, const QColor& c) {
  QPainterPath t;
  t.moveTo(bout);
  t.lineTo(bout + QPointF(-8 * sens, -4));
  t.lineTo(bout + QPointF(-8 * sens, 4));
  t.closeSubpath();
  p.fillPath(t, c);
}

void PhraseAuCentre(QPainter& p, const QRect& r, const QString& phrase) {
  p.setPen(QColor(90, 100, 120));
  p.setFont(Police(12));
  p.drawText(r.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, Insecables(phrase));
}
}  // namespace

VueDiagrammeChemin::VueDiagrammeChemin(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DiagrammeChemin"));
  // Lets the chart take the focus by click or Tab, without which keyPressEvent would get no keys.
  setFocusPolicy(Qt::StrongFocus);
  menu_ = MenuPngSvg(this, [this](const QString& format) {
    const QString chemin = DemanderFichierImage(this, Dossier, QStringLiteral("chemin"), format);
    if (!chemin.isEmpty()) Enregistrer(chemin);
  });
}

bool VueDiagrammeChemin::Enregistrer(const QString& chemin) {
  // Changes two things for the time of the rendering: Haut puts the headers at the top of the
  // picture, and PeindreEtapes draws no step as still to come. It must be cleared afterwards.
  entier_ = true;
  const bool fait = EnregistrerPngOuSvg(this, chemin, QStringLiteral("Chemin d'une clé"));
  entier_ = false;
  return fait;
}

double VueDiagrammeChemin::Haut() const {
  // Where the lane headers go: the top of the part in view, so that they follow the scrolling.
  return entier_ ? 0 : std::max(0, visibleRegion().boundingRect().top());
}

// Starts on step 1, or on 0 when there are no steps, then computes the lane width before the size,
// since sizeHint depends on pas_.
void VueDiagrammeChemin::Montrer(TDiagrammeChemin d) {
  d_ = std::move(d);
  phrase_.clear();
  etape_ = d_.Etapes.empty() ? 0 : 1;
  // Lanes wide enough for the labels of the arrows between them, in the
  // bold of the current step.
  const QFontMetricsF m(Police(11, true));
  pas_ = PasMin;
  for (const TEtapeChemin& e : d_.Etapes) {
    // An arrow's label can spread over the lanes it crosses: 300 pixels over two lanes ask for
    // (300 + 28) / 2 = 164 each. The minimum of 1 avoids a division by zero for a step that stays
    // in its lane. The 48 of a note is the 34 and the 14 that PeindreEtapes uses for its width.
    const int ecart = std::max(1, std::abs(e.Vers - e.De));
    pas_ = std::max(pas_, (m.horizontalAdvance(Texte(e.Libelle)) + (e.EstFleche() ? 28 : 48)) / ecart);
  }
  const QFontMetricsF titres(Police(11, true));
  for (const TCouloir& c : d_.Couloirs) pas_ = std::max(pas_, titres.horizontalAdvance(Texte(c.Titre)) + 24);
  // Applied last, so it also limits what long titles ask for.
  pas_ = std::min(pas_, PasMax);
  updateGeometry();
  adjustSize();
  update();
}

void VueDiagrammeChemin::Vider(const QString& phrase) {
  d_ = {};
  etape_ = 0;
  // Shown by paintEvent in place of the chart, as there are no lanes left.
  phrase_ = phrase;
  updateGeometry();
  adjustSize();
  update();
}

void VueDiagrammeChemin::FixerEtape(int etape) {
  // 0 is allowed and means that no step is current: all are then drawn as still to come.
  etape_ = std::clamp(etape, 0, static_cast<int>(d_.Etapes.size()));
  update();
}

// i must be a valid lane index; it is not checked.
QColor VueDiagrammeChemin::CouleurCouloir(int i) const {
  const TCouloir& c = d_.Couloirs[static_cast<size_t>(i)];
  if (c.Genre == TGenreCouloir::Client) return QColor(40, 60, 110);
  if (c.Genre != TGenreCouloir::Serveur) return QColor(110, 116, 128);
  // The presentation's palette, taken in the order of the server lanes.
  int rang = 0;
  // Counts the server lanes to the left, so the second one has rank 1 whatever its server's
  // number.
  for (int k = 0; k < i; ++k) rang += d_.Couloirs[static_cast<size_t>(k)].Genre == TGenreCouloir::Serveur;
  return CouleurServeur(rang);
}

// Gives a server the colour of its lane; one without a lane gets the palette colour of its own
// number.
QColor VueDiagrammeChemin::CouleurServeurChemin(int serveur) const {
  for (size_t i = 0; i < d_.Couloirs.size(); ++i)
    if (d_.Couloirs[i].Genre == TGenreCouloir::Serveur && d_.Couloirs[i].Numero == serveur)
      return CouleurCouloir(static_cast<int>(i));
  return CouleurServeur(serveur);
}

// The middle of lane i, counted from 0. With lanes of 120, lane 0 is at 72 and lane 1 at 192.
double VueDiagrammeChemin::XCouloir(int i) const { return Marge + pas_ / 2 + i * pas_; }
// The middle of a step's row. Steps count from 1: step 1 is at 48 + 15 = 63, step 2 at 93.
double VueDiagrammeChemin::YEtape(int n) const { return DebutEtapes + (n - 0.5) * HauteurEtape; }

QSize VueDiagrammeChemin::sizeHint() const {
  if (d_.Couloirs.empty()) return QSize(300, 160);
  return QSize(static_cast<int>(2 * Marge + pas_ * static_cast<double>(d_.Couloirs.size())),
               static_cast<int>(DebutEtapes + HauteurEtape * static_cast<double>(d_.Etapes.size()) + Marge));
}

void VueDiagrammeChemin::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && !d_.Etapes.empty() && e->position().y() >= DebutEtapes) {
    // The inverse of YEtape: a click at 80 gives 32 / 30, cut to 1, plus 1 = step 2. The test
    // against DebutEtapes is needed because the cast rounds towards zero, and a click at 40 would
    // otherwise count as step 1.
    const int n = static_cast<int>((e->position().y() - DebutEtapes) / HauteurEtape) + 1;
    // Only reports the step. etape_ itself does not change until FixerEtape is called.
    if (n >= 1 && n <= static_cast<int>(d_.Etapes.size()) && SurEtape) SurEtape(n);
  }
  setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(e);
}

void VueDiagrammeChemin::keyPressEvent(QKeyEvent* e) {
  const int n = static_cast<int>(d_.Etapes.size());
  int vers = 0;
  switch (e->key()) {
    case Qt::Key_Left: vers = etape_ - 1; break;
    case Qt::Key_Right: vers = etape_ + 1; break;
    case Qt::Key_Home: vers = 1; break;
    case Qt::Key_End: vers = n; break;
    default: QWidget::keyPressEvent(e); return;
  }
  // The test on n protects the clamp, whose upper bound must not be below 1. Left on the first
  // step reports step 1 again.
  if (n > 0 && SurEtape) SurEtape(std::clamp(vers, 1, n));
}

void VueDiagrammeChemin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (d_.Couloirs.empty()) {
    PhraseAuCentre(p, rect(), phrase_);
    return;
  }
  p.setRenderHint(QPainter::Antialiasing);
  const double bas = height() - Marge / 2;

  // The lanes: a dashed life line under a header that stays in view.
  const double haut = Haut();
  for (size_t i = 0; i < d_.Couloirs.size(); ++i) {
    p.setPen(QPen(Avenir, 1, Qt::DashLine));
    p.drawLine(QPointF(XCouloir(static_cast<int>(i)), 8 + HautEntete), QPointF(XCouloir(static_cast<int>(i)), bas));
  }
  PeindreEtapes(p);
  // Painted after the steps, so that rows scrolled up to the headers vanish behind this white
  // band.
  p.fillRect(QRectF(0, haut, width(), DebutEtapes - 6), Qt::white);
  for (size_t i = 0; i < d_.Couloirs.size(); ++i) {
    const TCouloir& c = d_.Couloirs[i];
    const double x = XCouloir(static_cast<int>(i));
    const QColor fond = c.Genre == TGenreCouloir::Serveur ? CouleurCouloir(static_cast<int>(i)).darker(115)
                                                          : CouleurCouloir(static_cast<int>(i));
    const QRectF tete(x - pas_ / 2 + 6, haut + 8, pas_ - 12, HautEntete);
    p.setPen(Qt::NoPen);
    p.setBrush(fond);
    p.drawRoundedRect(tete, 5, 5);
    p.setPen(Qt::white);
    p.setFont(Police(11, true));
    p.drawText(tete, Qt::AlignCenter,
               QFontMetricsF(p.font()).elidedText(Texte(c.Titre), Qt::ElideRight, tete.width() - 6));
  }
}

// The current step's whole label, on a white ground over the lanes it
// crosses, kept inside the picture.
void VueDiagrammeChemin::LibelleEntier(QPainter& p, QPointF centre, const QString& libelle) const {
  // Measures with the painter's present font, so the caller must set the font of the label first.
  const QFontMetricsF m(p.font());
  const double w = std::min(m.horizontalAdvance(libelle) + 8, width() - 4.0);
  // Slides the box back inside the picture: in a width of 400, a box of 200 centred at 350 starts
  // at 198 and not at 250. The inner maximum keeps the upper bound from falling below the lower
  // one in a very narrow picture.
  const double x = std::clamp(centre.x() - w / 2, 2.0, std::max(2.0, width() - 2 - w));
  const QRectF r(x, centre.y() - 8, w, 16);
  p.save();
  p.setPen(QPen(Courant, 1));
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawRoundedRect(r, 3, 3);
  p.setPen(Encre);
  p.drawText(r, Qt::AlignCenter, libelle);
  p.restore();
}

void VueDiagrammeChemin::PeindreEtapes(QPainter& p) {
  // The steps: done in ink, the current one in colour, the others in grey;
  // a saved picture has no steps to come.
  for (const TEtapeChemin& e : d_.Etapes) {
    const bool avenir = e.Numero > etape_ && !entier_;
    const QColor c = e.Numero == etape_ ? Courant : avenir ? Avenir : Encre;
    const double y = YEtape(e.Numero);
    const double x1 = XCouloir(e.De), x2 = XCouloir(e.Vers);
    const QString libelle = Texte(e.Libelle);
    p.setFont(Police(11, e.Numero == etape_));
    // Taken after the font is set, because the current step is bold and so wider than the others.
    const QFontMetricsF m(p.font());
    if (e.Numero == etape_) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(37, 96, 216, 22));
      p.drawRect(QRectF(0, y - HauteurEtape / 2, width(), HauteurEtape));
    }
    // The number at the left end of the row's drawing: before the arrow's
    // start, or before the note.
    const double largeurNote = std::min(pas_ - 34, m.horizontalAdvance(libelle) + 14);
    const double gauche = e.EstFleche() ? std::min(x1, x2) - 14 : x1 - largeurNote / 2 - 12;
    const QRectF rond(gauche - 9, y - 9, 18, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(rond);
    p.setPen(Qt::white);
    p.setFont(Police(10, true));
    p.drawText(rond, Qt::AlignCenter, QString::number(e.Numero));
    // The number used a smaller font; this restores the one that m measured, on which the cuts
    // below rely.
    p.setFont(Police(11, e.Numero == etape_));

    if (!e.EstFleche()) {
      const QRectF note(x1 - largeurNote / 2, y - 10, largeurNote, 20);
      p.setPen(QPen(c, 1));
      p.setBrush(avenir ? QColor(250, 250, 250) : QColor(255, 246, 210));
      p.drawRoundedRect(note, 4, 4);
      p.setPen(avenir ? Avenir : Encre);
      // A label too long for its note is cut, except that of the current step, which is shown
      // whole over the neighbouring lanes.
      if (e.Numero == etape_ && m.horizontalAdvance(libelle) > note.width() - 6)
        LibelleEntier(p, note.center(), libelle);
      else
        p.drawText(note, Qt::AlignCenter, m.elidedText(libelle, Qt::ElideRight, note.width() - 6));
      continue;
    }
    const double sens = x2 > x1 ? 1 : -1;
    // Steps of these kinds are drawn dashed, the others with a solid line.
    const bool retour = e.Genre == TGenreEtape::ReponseA || e.Genre == TGenreEtape::Reponse ||
                        e.Genre == TGenreEtape::AlgoB;
    p.setPen(QPen(c, e.Numero == etape_ ? 2 : 1.3, retour ? Qt::DashLine : Qt::SolidLine));
    // Stops 2 pixels before the tip, so that the line's thickness does not blunt the arrowhead.
    p.drawLine(QPointF(x1, y + 4), QPointF(x2 - 2 * sens, y + 4));
    Pointe(p, QPointF(x2, y + 4), sens, c);
    if (e.Genre == TGenreEtape::Diffusion) {
      // The message reaches every server: a head at each server lane too.
      for (size_t i = 0; i < d_.Couloirs.size(); ++i)
        if (d_.Couloirs[i].Genre == TGenreCouloir::Serveur) Pointe(p, QPointF(XCouloir(static_cast<int>(i)), y + 4), sens, c);
    }
    // The room for the label between the two lanes, less 5 pixels at each end.
    const double l = std::abs(x2 - x1) - 10;
    p.setPen(avenir ? Avenir : Encre);
    if (e.Numero == etape_ && m.horizontalAdvance(libelle) > l)
      LibelleEntier(p, QPointF((x1 + x2) / 2, y - 5.5), libelle);
    else
      p.drawText(QRectF(std::min(x1, x2) + 5, y - 13, l, 15), Qt::AlignCenter, m.elidedText(libelle, Qt::ElideRight, l));
  }
}


}  // namespace balsorine
