// SPDX-License-Identifier: GPL-3.0-or-later
// The presentation picture: a real state of the simulator, drawn.
#include <QImage>
#include <QPainter>
#include <QSet>

#include <cmath>

#include "commun_ui.h"
#include "ui/presentation.h"

using namespace balsorine;
using namespace balsorine::test;

namespace {

// The picture of the tab as the window draws it, on its own pixmap.
QPixmap ImagePresentation() {
  QPixmap image(LargeurPresentation, HauteurPresentation);
  QPainter p(&image);
  DessinerImagePresentation(p, SimulerPresentation());
  return image;
}

}  // namespace

TEST(Presentation, ImageDessinee) {
  DossierTemporaire dossier;
  const QImage image = ImagePresentation().toImage();
  ASSERT_EQ(image.size(), QSize(691, 454));
  QSet<QRgb> couleurs;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) couleurs.insert(image.pixel(x, y));
  EXPECT_GT(couleurs.size(), 200);
  // Every server's colour appears (its heading and the leaves naming it).
  for (int s = 0; s < 9; ++s) {
    const QRgb c = CouleurServeur(s).rgb();
    bool trouve = false;
    for (int y = 0; y < image.height() && !trouve; ++y)
      for (int x = 0; x < image.width() && !trouve; ++x) trouve = image.pixel(x, y) == c;
    EXPECT_TRUE(trouve) << "serveur " << s;
  }
}

TEST(Presentation, ArbreDessineDansSaZone) {
  TArbre a{};
  ImageInitiale(a);
  QImage image(200, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    DessinerArbre(p, QRectF(50, 20, 100, 60), a);
  }
  bool dedans = false, dehors = false;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
      (QRectF(49, 19, 102, 62).contains(x, y) ? dedans : dehors) = true;
    }
  EXPECT_TRUE(dedans);
  EXPECT_FALSE(dehors);
}

TEST(Presentation, VueALaLargeurDeLOnglet) {
  DossierTemporaire dossier;
  VuePresentation vue(SimulerPresentation());
  auto couleurs = [](const QImage& image, int x0, int x1) {
    QSet<QRgb> c;
    for (int y = 0; y < image.height(); y += 3)
      for (int x = x0; x < x1; x += 3) c.insert(image.pixel(x, y));
    return c.size();
  };
  vue.show();
  vue.resize(691, 454);
  Traiter();
  EXPECT_DOUBLE_EQ(vue.Echelle(), 1.0);
  EXPECT_EQ(vue.sizeHint(), QSize(691, 454));
  // A narrower tab: the picture is drawn smaller, and so is its height.
  vue.resize(500, 400);
  Traiter();
  EXPECT_NEAR(vue.Echelle(), 500.0 / 691, 1e-9);
  EXPECT_EQ(vue.minimumHeight(), static_cast<int>(std::ceil(454 * 500.0 / 691)));
  EXPECT_GT(couleurs(vue.grab().toImage(), 0, 500), 100);
  // A wider one: the picture keeps its size, centred between two margins.
  vue.resize(900, 600);
  Traiter();
  EXPECT_DOUBLE_EQ(vue.Echelle(), 1.0);
  const QImage large = vue.grab().toImage();
  EXPECT_EQ(couleurs(large, 0, 100), 1);
  EXPECT_EQ(couleurs(large, 800, 900), 1);
  EXPECT_GT(couleurs(large, 105, 795), 100);
}
