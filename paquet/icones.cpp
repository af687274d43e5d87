// SPDX-License-Identifier: GPL-3.0-or-later
// balsorine-icones SVG DOSSIER TAILLE...: renders the program's icon at each
// size, as DOSSIER/<TAILLE>x<TAILLE>/apps/balsorine.png, at build time.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "Utilisation : balsorine-icones ICONE.svg DOSSIER TAILLE...\n");
    return 1;
  }
  // The icon has no text: painting on an image needs no application object
  // nor screen.
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "Icône illisible : %s\n", argv[1]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int cote = QByteArray(argv[i]).toInt();
    if (cote <= 0) {
      std::fprintf(stderr, "Taille invalide : %s\n", argv[i]);
      return 1;
    }
    QImage image(cote, cote, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      svg.render(&p);
    }
    const QString dossier = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(cote);
    const QString fichier = dossier + QStringLiteral("/balsorine.png");
    if (!QDir().mkpath(dossier) || !image.save(fichier, "PNG")) {
      std::fprintf(stderr, "Écriture impossible : %s\n", qPrintable(fichier));
      return 1;
    }
  }
  return 0;
}
