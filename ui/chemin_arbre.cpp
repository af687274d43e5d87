#include "ui/chemin_arbre.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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

void VueArbreChemin::Montrer(TArbrePlace arbre, const QString& titre) {
  arbre_ = std::move(arbre);
  titre_ = titre;
  updateGeometry();
  adjustSize();
  update();
}

void VueArbreChemin::Vider(const QString& phrase) {
  arbre_ = {};
  titre_ = phrase;
  updateGeometry();
  adjustSize();
  update();
}

bool VueArbreChemin::Enregistrer(const QString& chemin) {
  entier_ = true;
  const bool fait = EnregistrerPngOuSvg(this, chemin, titre_);
  entier_ = false;
  return fait;
}

QPointF VueArbreChemin::Centre(const TNoeudPlace& n) const {
  return QPointF(MargeArbre + PasFeuille * (n.X + 0.5), HautTitre + Rayon + 2 + PasNiveau * n.Profondeur);
}

QSize VueArbreChemin::sizeHint() const {
  const double titre = QFontMetricsF(Police(11, true)).horizontalAdvance(titre_) + 2 * MargeArbre;
  if (arbre_.Noeuds.empty()) return QSize(std::max(200, static_cast<int>(titre)), 60);
  return QSize(static_cast<int>(std::max(titre, 2 * MargeArbre + PasFeuille * std::max(1, arbre_.NbFeuilles))),
               static_cast<int>(HautTitre + 2 * Rayon + 6 + PasNiveau * arbre_.Profondeur + 16));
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

  p.setPen(QPen(QColor(120, 135, 160), 1));
  for (const TNoeudPlace& n : arbre_.Noeuds)
    if (n.Parent >= 0) p.drawLine(Centre(arbre_.Noeuds[static_cast<size_t>(n.Parent)]), Centre(n));

  for (const TNoeudPlace& n : arbre_.Noeuds) {
    const QPointF c = Centre(n);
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
      const QRectF boite(c.x() - Rayon, c.y() - Rayon * 0.8, 2 * Rayon, 1.6 * Rayon);
      p.setPen(n.Cle ? QPen(Courant, 2) : QPen(Encre.lighter(130), 0.8));
      p.setBrush(CouleurServeur(n.Adresse));
      p.drawRoundedRect(boite, 3, 3);
      p.setFont(Police(n.Adresse < 0 ? 9 : 11, true));
      p.setPen(n.Adresse < 0 ? QColor(110, 110, 110) : QColor(Qt::white));
      p.drawText(boite, Qt::AlignCenter, n.Adresse < 0 ? QStringLiteral("nil") : QString::number(n.Adresse));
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
      p.setPen(QPen(Encre, 0.8));
      p.setBrush(QColor(255, 246, 210));
      p.drawEllipse(c, Rayon, Rayon);
      p.setFont(Police(12, true));
      p.setPen(Encre);
      p.drawText(QRectF(c.x() - Rayon, c.y() - Rayon - 0.5, 2 * Rayon, 2 * Rayon), Qt::AlignCenter,
                 QString(QLatin1Char(n.Digit)));
    }
  }
  // The title, over the tree, stays in view when the frame scrolls.
  const QRect vu = entier_ ? rect() : visibleRegion().boundingRect();
  const QRectF bande(vu.left(), vu.top(), vu.width(), HautTitre - 4);
  p.fillRect(bande, QColor(255, 255, 255, 225));
  p.setPen(Encre);
  p.setFont(Police(11, true));
  p.drawText(bande.adjusted(MargeArbre / 2, 0, -MargeArbre / 2, 0), Qt::AlignLeft | Qt::AlignVCenter, titre_);
}


}  // namespace balsorine
