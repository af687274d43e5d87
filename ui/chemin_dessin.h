// SPDX-License-Identifier: GPL-3.0-or-later
// What the chart and the tree of the "Chemin d'une clé" tab draw alike: the
// colours of the steps and marks (the ink and the font are the pictures' own).
#pragma once

#include <QColor>

#include "ui/dessin.h"

namespace balsorine::dessin_chemin {

using dessin::Encre;
using dessin::Police;
inline const QColor Avenir(190, 196, 208);  // the steps still to come
inline const QColor Courant(37, 96, 216);   // the current step
inline const QColor Ajoute(40, 170, 80);
inline const QColor Modifie(230, 126, 34);
inline const QColor Disparu(200, 60, 70);

}  // namespace balsorine::dessin_chemin
