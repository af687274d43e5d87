// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's pictures draw alike: the inks of their texts and lines,
// and their font at a pixel size.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <algorithm>

namespace balsorine::dessin {

inline const QColor Encre(30, 40, 60);
inline const QColor EncreClaire(90, 100, 120);

// The pictures' font at a size in pixels (6 at the least, so that a small
// picture keeps readable marks).
inline QFont Police(double pixels, bool gras = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(std::max(6, static_cast<int>(pixels)));
  f.setBold(gras);
  return f;
}

}  // namespace balsorine::dessin
