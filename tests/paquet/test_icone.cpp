// SPDX-License-Identifier: GPL-3.0-or-later
// The installed icon is the window's own picture: the SVG, rendered at the
// size of the window's large picture, matches it pixel for pixel but for
// the antialiasing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>

#include "ui/images.h"

namespace {

QImage RenduSvg(int cote) {
  QSvgRenderer svg(QStringLiteral(BALSORINE_ICONE_SVG));
  EXPECT_TRUE(svg.isValid());
  QImage image(cote, cote, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  svg.render(&p);
  return image;
}

TEST(Icone, LeSvgEstLImageDeLaFenetre) {
  int argc = 1;
  char nom[] = "test_icone";
  char* argv[] = {nom, nullptr};
  QApplication application(argc, argv);
  const QImage fenetre = balsorine::Icone(balsorine::Pictogramme::Programme)
                             .pixmap(QSize(20, 20), 2.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(fenetre.size(), QSize(40, 40));
  const QImage svg = RenduSvg(40);
  int eloignes = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const QRgb a = fenetre.pixel(x, y), b = svg.pixel(x, y);
      const int ecart = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      if (ecart > 16) ++eloignes;
    }
  // Edges may differ by a shade; a moved or recoloured shape differs over
  // tens of pixels.
  EXPECT_LE(eloignes, 8) << "pixels éloignés sur 1600";
}

}  // namespace
