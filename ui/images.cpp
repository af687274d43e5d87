// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/images.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace balsorine {

namespace {

// The pictures are drawn on a 20 x 20 grid.
constexpr int Cote = 20;

// Colours of one look: the disabled look keeps the lightness of each colour
// and drops its hue, as the toolkit's own grey pictures do.
struct Teinte {
  // True keeps every colour as given; false sends each one through the grey formula below.
  bool actif;
  QColor operator()(const QColor& c) const {
    if (actif) return c;
    // The grey runs from 110 for black to 230 for white (110 + 255 * 120 / 255), so a disabled
    // picture has no true black or white and looks faded. Alpha is carried over unchanged.
    const int g = 110 + qGray(c.rgb()) * 120 / 255;
    return QColor(g, g, g, c.alpha());
  }
};

// The head is built from the unit vector u along the shaft and its perpendicular v: the tip lies
// 1.5 past a, the two base corners 3.5 behind it and 2.8 to each side. From (2, 10) to (11.5, 10),
// the tip is (13, 10) and the corners (8, 12.8) and (8, 7.2). The two points must differ, since
// their distance is a divisor. The painter is left with no pen and the arrow's brush, so a caller
// sets its own before drawing more.
void Fleche(QPainter& p, QPointF de, QPointF a, const QColor& couleur) {
  p.setPen(QPen(couleur, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(de, a);
  const QPointF d = a - de;
  const double n = std::hypot(d.x(), d.y());
  const QPointF u = d / n, v(-u.y(), u.x());
  QPolygonF pointe;
  pointe << a + u * 1.5 << a - u * 3.5 + v * 2.8 << a - u * 3.5 - v * 2.8;
  p.setPen(Qt::NoPen);
  p.setBrush(couleur);
  p.drawPolygon(pointe);
}

// Shapes are painted back to front, later ones covering earlier ones, so the order of calls within
// a case matters. Each colour goes through t, which is what gives the disabled look; a colour
// passed directly would stay vivid there.
void Dessiner(QPainter& p, Pictogramme quoi, Teinte t) {
  p.setRenderHint(QPainter::Antialiasing);
  switch (quoi) {
    case Pictogramme::Executer: {
      QPainterPath triangle;
      triangle.moveTo(5, 3);
      triangle.lineTo(17, 10);
      triangle.lineTo(5, 17);
      triangle.closeSubpath();
      QLinearGradient g(5, 3, 5, 17);
      g.setColorAt(0, t(QColor(120, 220, 110)));
      g.setColorAt(1, t(QColor(30, 140, 40)));
      p.setPen(QPen(t(QColor(20, 90, 25)), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(g);
      p.drawPath(triangle);
      break;
    }
    case Pictogramme::Verifier: {
      p.setPen(QPen(t(QColor(90, 60, 30)), 3.2, Qt::SolidLine, Qt::RoundCap));
      // The handle comes before the lens, whose rim then hides the round cap at the inner end.
      p.drawLine(QPointF(12.5, 12.5), QPointF(17.5, 17.5));
      QRadialGradient g(7, 6, 7);
      g.setColorAt(0, t(QColor(235, 245, 255)));
      g.setColorAt(1, t(QColor(140, 185, 235)));
      p.setPen(QPen(t(QColor(40, 70, 130)), 1.6));
      p.setBrush(g);
      p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
      break;
    }
    case Pictogramme::TraceComplete: {
      QPainterPath page;
      page.moveTo(4, 2);
      page.lineTo(12.5, 2);
      page.lineTo(16.5, 6);
      page.lineTo(16.5, 18);
      page.lineTo(4, 18);
      page.closeSubpath();
      p.setPen(QPen(t(QColor(90, 90, 100)), 1.0));
      p.setBrush(t(QColor(255, 255, 250)));
      p.drawPath(page);
      p.setBrush(t(QColor(215, 215, 225)));
      p.drawPolygon(QPolygonF() << QPointF(12.5, 2) << QPointF(12.5, 6) << QPointF(16.5, 6));
      p.setPen(QPen(t(QColor(40, 90, 190)), 1.2));
      for (int i = 0; i < 5; ++i) {
        const double y = 7.5 + i * 2.2;
        // Even lines run to 14.5 and odd ones to 11.5, like uneven text. The five heights go from
        // 7.5 to 16.3, inside the page that ends at 18.
        p.drawLine(QPointF(6, y), QPointF(i % 2 ? 11.5 : 14.5, y));
      }
      break;
    }
    case Pictogramme::Convergence: {
      const QColor orange = t(QColor(230, 120, 20));
      Fleche(p, QPointF(2.5, 3), QPointF(12, 9), orange);
      Fleche(p, QPointF(2, 10), QPointF(11.5, 10), orange);
      Fleche(p, QPointF(2.5, 17), QPointF(12, 11), orange);
      p.setPen(QPen(t(QColor(120, 20, 20)), 1.0));
      p.setBrush(t(QColor(210, 40, 40)));
      // Drawn after the arrows, the disc starts at x = 12.5 and so overlaps the middle arrow's tip
      // at 13.
      p.drawEllipse(QPointF(15.5, 10), 3, 3);
      break;
    }
    case Pictogramme::RequeteIntervalle: {
      p.setPen(QPen(t(QColor(60, 60, 70)), 1.2));
      p.drawLine(QPointF(1.5, 14), QPointF(18.5, 14));
      for (double x : {3.0, 7.0, 11.0, 15.0}) p.drawLine(QPointF(x, 13), QPointF(x, 15));
      p.setPen(Qt::NoPen);
      p.setBrush(t(QColor(150, 90, 210)));
      p.drawRect(QRectF(6, 8.5, 8, 3.5));
      p.setPen(QPen(t(QColor(90, 30, 150)), 1.8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
      p.setBrush(Qt::NoBrush);
      // The two brackets turn their arms inwards and stand at x = 5 and 15, one unit outside the
      // bar that spans 6 to 14.
      p.drawPolyline(QPolygonF() << QPointF(7.5, 5) << QPointF(5, 5) << QPointF(5, 17) << QPointF(7.5, 17));
      p.drawPolyline(QPolygonF() << QPointF(12.5, 5) << QPointF(15, 5) << QPointF(15, 17) << QPointF(12.5, 17));
      break;
    }
    case Pictogramme::Aide: {
      QRadialGradient g(8, 7, 10);
      g.setColorAt(0, t(QColor(110, 160, 240)));
      g.setColorAt(1, t(QColor(20, 70, 170)));
      p.setPen(QPen(t(QColor(15, 45, 120)), 1.0));
      p.setBrush(g);
      p.drawEllipse(QPointF(10, 10), 8.5, 8.5);
      QFont f(QStringLiteral("DejaVu Sans"));
      // The size is in grid units, so the sign grows with the pixel ratio like the shapes around
      // it.
      f.setPixelSize(14);
      f.setBold(true);
      p.setFont(f);
      p.setPen(t(QColor(255, 255, 255)));
      p.drawText(QRectF(0, 0.5, Cote, Cote), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case Pictogramme::Quitter: {
      p.setPen(QPen(t(QColor(80, 55, 30)), 1.0));
      p.setBrush(t(QColor(60, 60, 60)));
      p.drawRect(QRectF(8, 2.5, 9, 15));  // the doorway
      QPolygonF porte;
      // The leaf shares the doorway's left edge at x = 8; its free edge is set lower, which makes
      // it look open towards the viewer.
      porte << QPointF(8, 2.5) << QPointF(13, 4.5) << QPointF(13, 19) << QPointF(8, 17.5);
      p.setBrush(t(QColor(185, 120, 60)));
      p.drawPolygon(porte);
      p.setBrush(t(QColor(250, 220, 90)));
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(11.6, 11), 0.9, 0.9);
      Fleche(p, QPointF(7, 10), QPointF(1.8, 10), t(QColor(30, 150, 40)));
      break;
    }
    case Pictogramme::Programme: {
      // A small trie: a root, two digits, four leaves (servers).
      const QColor trait = t(QColor(30, 50, 110));
      p.setPen(QPen(trait, 1.2));
      const QPointF racine(10, 3.5), g(5, 9.5), d(15, 9.5);
      // Edges are drawn first, from centre to centre, and the discs and squares then cover their
      // ends.
      for (QPointF f : {g, d}) p.drawLine(racine, f);
      for (double x : {2.5, 7.5}) p.drawLine(g, QPointF(x, 16));
      for (double x : {12.5, 17.5}) p.drawLine(d, QPointF(x, 16));
      p.setBrush(t(QColor(250, 200, 60)));
      for (QPointF n : {racine, g, d}) p.drawEllipse(n, 2.4, 2.4);
      p.setBrush(t(QColor(70, 130, 220)));
      for (double x : {2.5, 7.5, 12.5, 17.5}) p.drawRect(QRectF(x - 2.2, 14.5, 4.4, 4));
      break;
    }
  }
}

// At scale 2 the pixmap has 40 x 40 pixels but, through its device pixel ratio, still measures 20
// x 20 for the painter, so the same coordinates serve both scales. The fill is required because a
// new pixmap's content is undefined.
QPixmap Image(Pictogramme p, bool actif, qreal echelle) {
  QPixmap pm(QSize(Cote, Cote) * echelle);
  pm.setDevicePixelRatio(echelle);
  pm.fill(Qt::transparent);
  QPainter peintre(&pm);
  Dessiner(peintre, p, Teinte{actif});
  return pm;
}

}  // namespace

QIcon Icone(Pictogramme p) {
  QIcon icone;
  for (qreal echelle : {1.0, 2.0}) {
    // Both modes are supplied at both scales; without a disabled pixmap, Qt would derive a grey
    // one of its own.
    icone.addPixmap(Image(p, true, echelle), QIcon::Normal);
    icone.addPixmap(Image(p, false, echelle), QIcon::Disabled);
  }
  return icone;
}

}  // namespace balsorine
