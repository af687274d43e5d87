// What the chart and the tree of the "Chemin d'une clé" tab draw alike: the
// colours of the steps and marks, and the font at a pixel size.
#pragma once

#include <QColor>
#include <QFont>

#include <algorithm>

namespace balsorine::dessin_chemin {

inline const QColor Encre(30, 40, 60);
inline const QColor Avenir(190, 196, 208);  // the steps still to come
inline const QColor Courant(37, 96, 216);   // the current step
inline const QColor Ajoute(40, 170, 80);
inline const QColor Modifie(230, 126, 34);
inline const QColor Disparu(200, 60, 70);

inline QFont Police(double pixels, bool gras = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(std::max(6, static_cast<int>(pixels)));
  f.setBold(gras);
  return f;
}

}  // namespace balsorine::dessin_chemin
