// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chemin_arbre.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/chemin_dessin.h"
#include "ui/fenetre_resultats.h"
#include "ui/presentation.h"

namespace balsorine {

using namespace dessin_chemin;

namespace {

// The tree: leaf slots, levels, node radius.
constexpr double PasFeuille = 24, PasNiveau = 36, Rayon = 9, HautTitre = 26, MargeArbre = 14;

}  // namespace

VueArbreChemin::VueArbreChemin(QWidget* parent) : QWidget(parent) {}

// Takes over the tree, then works out the slot width and the key's road before Recalculer, which
// needs the width. route_ keeps one entry per node, as paintEvent reads it with the node's index.
void VueArbreChemin::Montrer(TArbrePlace arbre, const QString& titre) {
  arbre_ = std::move(arbre);
  titre_ = titre;
  // Leaf slots as wide as the widest server number ("1059" as well as "7").
  const QFontMetricsF m(Police(11, true));
  // Back to the minimum first, or the wide slots of the former tree would remain.
  pasFeuille_ = PasFeuille;
  route_.assign(arbre_.Noeuds.size(), false);
  for (size_t i = 0; i < arbre_.Noeuds.size(); ++i) {
    const TNoeudPlace& n = arbre_.Noeuds[i];
    // A number 20 pixels wide asks for a slot of 32; one of 8 asks for 20 and the minimum of 24
    // holds. Leaves without a server (negative address) do not count.
    if (n.Feuille && n.Adresse >= 0) pasFeuille_ = std::max(pasFeuille_, m.horizontalAdvance(QString::number(n.Adresse)) + 12);
    // Climbs from the key's leaf through the parents; the root's negative Parent ends the loop.
    if (n.Cle)
      for (int k = static_cast<int>(i); k >= 0; k = arbre_.Noeuds[static_cast<size_t>(k)].Parent)
        route_[static_cast<size_t>(k)] = true;
  }
  Recalculer();
}

// Without nodes, paintEvent draws the title alone, so the phrase takes its place.
void VueArbreChemin::Vider(const QString& phrase) {
  arbre_ = {};
  route_.clear();
  titre_ = phrase;
  Recalculer();
}

// The frame is remembered, so a tree shown later is fitted to it as well.
void VueArbreChemin::Ajuster(QSize cadre) {
  cadre_ = cadre;
  Recalculer();
}

void VueArbreChemin::Recalculer() {
  const QSizeF t = TailleNaturelle();
  // The title strip is never scaled, hence HautTitre taken off both heights. A tree of 400 by 300
  // in a frame of 201 by 500 gets min(1, 200/400, 473/274) = 0.5. The floor of 0.001 keeps the
  // scale positive when the frame is lower than the title.
  echelle_ = 1;
  if (!cadre_.isEmpty() && !arbre_.Noeuds.empty())
    echelle_ = std::max(0.001, std::min({1.0, (cadre_.width() - 1) / t.width(), (cadre_.height() - 1 - HautTitre) / (t.height() - HautTitre)}));
  updateGeometry();
  adjustSize();
  update();
}

bool VueArbreChemin::Enregistrer(const QString& chemin) {
  // While this is set, paintEvent lays the title across the whole picture and not just the part
  // scrolled into view. It must be cleared again before the next screen paint.
  entier_ = true;
  const bool fait = EnregistrerPngOuSvg(this, chemin, titre_);
  entier_ = false;
  return fait;
}

QPointF VueArbreChemin::CentreNaturel(const TNoeudPlace& n) const {
  // X counts leaf slots and the half centres the node in its slot. With slots of 24, X = 2 at
  // level 3 gives (14 + 60, 37 + 108) = (74, 145).
  return QPointF(MargeArbre + pasFeuille_ * (n.X + 0.5), HautTitre + Rayon + 2 + PasNiveau * n.Profondeur);
}

QPointF VueArbreChemin::Centre(const TNoeudPlace& n) const {
  const QPointF c = CentreNaturel(n);
  // Must match the painter's transform in paintEvent, which scales around the bottom of the title
  // strip. At scale 0.5 a natural height of 145 becomes 26 + 119 / 2 = 85.5.
  return QPointF(c.x() * echelle_, HautTitre + (c.y() - HautTitre) * echelle_);
}

QSizeF VueArbreChemin::TailleNaturelle() const {
  if (arbre_.Noeuds.empty()) return QSizeF(200, 60);
  // Leaves 29 pixels below the centre of a node at level Profondeur, enough for the pointer under
  // the key's leaf, which goes down 19.
  return QSizeF(2 * MargeArbre + pasFeuille_ * std::max(1, arbre_.NbFeuilles),
                HautTitre + 2 * Rayon + 6 + PasNiveau * arbre_.Profondeur + 16);
}

QSize VueArbreChemin::sizeHint() const {
  const QSizeF t = TailleNaturelle();
  // At its natural size the tree is at least as wide as its title; fitted to
  // its frame, the title is cut instead.
  const double titre = QFontMetricsF(Police(11, true)).horizontalAdvance(titre_) + 2 * MargeArbre;
  const double largeur = cadre_.isEmpty() || arbre_.Noeuds.empty() ? std::max(titre, t.width()) : t.width() * echelle_;
  return QSize(static_cast<int>(std::ceil(largeur)), static_cast<int>(std::ceil(HautTitre + (t.height() - HautTitre) * echelle_)));
}

void VueArbreChemin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Encre);
  p.setFont(Police(11, true));
  if (arbre_.Noeuds.empty()) {
    p.drawText(QRectF(MargeArbre / 2, 4, width() - MargeArbre, HautTitre - 6), Qt::AlignLeft | Qt::AlignVCenter, titre_);
    return;
  }

  // The tree below the title, scaled when it is fitted to its frame.
  p.save();
  p.translate(0, HautTitre);
  p.scale(echelle_, echelle_);
  p.translate(0, -HautTitre);
  // Links come first, so that the nodes drawn afterwards cover their ends.
  for (size_t i = 0; i < arbre_.Noeuds.size(); ++i) {
    const TNoeudPlace& n = arbre_.Noeuds[i];
    if (n.Parent < 0) continue;
    // The key's road from the root, in the colour of the current step.
    p.setPen(route_[i] ? QPen(Courant, 2.5) : QPen(QColor(120, 135, 160), 1));
    p.drawLine(CentreNaturel(arbre_.Noeuds[static_cast<size_t>(n.Parent)]), CentreNaturel(n));
  }

  for (size_t i = 0; i < arbre_.Noeuds.size(); ++i) {
    const TNoeudPlace& n = arbre_.Noeuds[i];
    const QPointF c = CentreNaturel(n);
    if (n.Parent < 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(Encre);
      p.drawEllipse(c, 3, 3);
      continue;
    }
    // The mark: a ring around the node.
    if (n.Marque != TMarque::Aucune) {
      const QColor m = n.Marque == TMarque::Ajoute ? Ajoute : n.Marque == TMarque::Modifie ? Modifie : Disparu;
      p.setPen(QPen(m, 3, n.Marque == TMarque::Disparu ? Qt::DotLine : Qt::SolidLine));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, Rayon + 4, Rayon + 4);
    }
    if (n.Feuille) {
      p.setFont(Police(n.Adresse < 0 ? 9 : 11, true));
      const QString numero = n.Adresse < 0 ? QStringLiteral("nil") : QString::number(n.Adresse);
      // The box grows with its number but is never narrower than a node: a text 20 wide gives a
      // half-width of 13.
      const double demi = std::max(Rayon, (QFontMetricsF(p.font()).horizontalAdvance(numero) + 6) / 2);
      const QRectF boite(c.x() - demi, c.y() - Rayon * 0.8, 2 * demi, 1.6 * Rayon);
      p.setPen(n.Cle ? QPen(Courant, 2) : QPen(Encre.lighter(130), 0.8));
      // CouleurFeuille is optional, and is not asked about a leaf without a server.
      p.setBrush(n.Adresse >= 0 && CouleurFeuille ? CouleurFeuille(n.Adresse) : CouleurServeur(n.Adresse));
      p.drawRoundedRect(boite, 3, 3);
      p.setPen(n.Adresse < 0 ? QColor(110, 110, 110) : QColor(Qt::white));
      p.drawText(boite, Qt::AlignCenter, numero);
      if (n.Cle) {
        // The key's leaf: a pointer below it.
        QPainterPath t;
        t.moveTo(c + QPointF(0, Rayon + 2));
        t.lineTo(c + QPointF(-5, Rayon + 10));
        t.lineTo(c + QPointF(5, Rayon + 10));
        t.closeSubpath();
        p.fillPath(t, Courant);
      }
    } else {
      p.setPen(route_[i] ? QPen(Courant, 2) : QPen(Encre, 0.8));
      p.setBrush(QColor(255, 246, 210));
      p.drawEllipse(c, Rayon, Rayon);
      p.setFont(Police(12, true));
      p.setPen(Encre);
      p.drawText(QRectF(c.x() - Rayon, c.y() - Rayon - 0.5, 2 * Rayon, 2 * Rayon), Qt::AlignCenter,
                 QString(QLatin1Char(n.Digit)));
    }
  }
  p.restore();
  // The title, over the tree, stays in view when the frame scrolls.
  const QRect vu = entier_ ? rect() : visibleRegion().boundingRect();
  const QRectF bande(vu.left(), vu.top(), vu.width(), HautTitre - 4);
  p.fillRect(bande, QColor(255, 255, 255, 225));
  p.setPen(Encre);
  p.setFont(Police(11, true));
  p.drawText(bande.adjusted(MargeArbre / 2, 0, -MargeArbre / 2, 0), Qt::AlignLeft | Qt::AlignVCenter, titre_);
}


}  // namespace balsorine
