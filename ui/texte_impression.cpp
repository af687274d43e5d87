// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/texte_impression.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>

#include <algorithm>
#include <cstdint>

#include "modeles/texte_modele.h"
#include "ui/texte_octets.h"

namespace balsorine {

// Lays the text out on a grid of columns and rows taken from the font's measures, counts the
// printed lines, then fills the pages in one pass. The glyphs of a page gather in indices and
// positions until finPage draws them as one run with the foot, while a line holding a byte without
// a glyph goes straight to drawText. The count made beforehand and the drawing loop must cut lines
// the same way, or the total at the foot would be wrong.
int ImprimerTexte(const ModeleTexte& texte, const QFont& police, QPrinter* imprimante) {
  using Position = ModeleTexte::Position;
  imprimante->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  QPainter p;
  if (!p.begin(imprimante)) return 0;
  p.setFont(police);
  const TablesOctets& t = Tables();

  // The glyphs of the 256 bytes in the font at the printer's resolution,
  // found once: a page is then one run of glyphs placed by line and column.
  QFont surPapier = police;
  // A raw font is sized in pixels, hence the conversion: 10 points at 600 dpi give 10 * 600 / 72 =
  // 83.3, rounded to 83.
  surPapier.setPixelSize(std::max(1, qRound(police.pointSizeF() * imprimante->logicalDpiY() / 72.0)));
  const QRawFont brute = QRawFont::fromFont(surPapier);
  quint32 glyphes[256] = {};
  bool manque[256] = {};
  bool parGlyphes = brute.isValid();
  if (parGlyphes) {
    QString tous(256, QLatin1Char(' '));
    for (int b = 0; b < 256; ++b) tous[b] = QChar(t.affiche[b]);
    const QList<quint32> g = brute.glyphIndexesForString(tous);
    // The table holds only if each byte gave one glyph and the space has one; otherwise all lines
    // are drawn as text.
    parGlyphes = g.size() == 256 && g[' '] != 0;
    for (int b = 0; parGlyphes && b < 256; ++b) {
      glyphes[b] = g[b];
      // Glyph 0 is the font's "missing character" glyph.
      manque[b] = g[b] == 0;
    }
  }
  const QFontMetricsF m(police, imprimante);
  double largeur = 0, hauteur = 0, ascendante = 0;
  if (parGlyphes) {
    largeur = brute.advancesForGlyphIndexes(QList<quint32>{glyphes['M']}).value(0).x();
    ascendante = brute.ascent();
    hauteur = brute.ascent() + brute.descent() + brute.leading();
    parGlyphes = largeur > 0 && hauteur > 0;
  }
  if (!parGlyphes) {
    largeur = m.horizontalAdvance(QString(64, QLatin1Char('M'))) / 64.0;
    hauteur = m.lineSpacing();
    ascendante = m.ascent();
  }
  const double w = imprimante->width(), h = imprimante->height();
  const Position colonnes = std::max<Position>(1, static_cast<Position>(w / largeur));
  // The foot of the page takes two lines.
  const Position parPage = std::max<Position>(1, static_cast<Position>(h / hauteur) - 2);

  // Rounded up: with 80 columns, a line of 200 bytes takes (200 + 79) / 80 = 3 printed lines. An
  // empty line still takes one.
  Position lignesImprimees = 0;
  for (Position l = 0; l < texte.NombreLignes(); ++l)
    lignesImprimees += std::max<Position>(1, (texte.FinLigne(l) - texte.DebutLigne(l) + colonnes - 1) / colonnes);
  const Position pages = (lignesImprimees + parPage - 1) / parPage;

  const QString titre = imprimante->docName();
  int page = 1;
  Position surPage = 0;
  QList<quint32> indices;
  QList<QPointF> positions;
  auto finPage = [&] {
    if (!indices.isEmpty()) {
      QGlyphRun run;
      run.setRawFont(brute);
      run.setGlyphIndexes(indices);
      run.setPositions(positions);
      p.drawGlyphRun(QPointF(0, 0), run);
      indices.clear();
      positions.clear();
    }
    const double y = h - hauteur + ascendante;
    p.drawText(QPointF(0, y), titre);
    const QString numero = QStringLiteral("%1 / %2").arg(page).arg(pages);
    p.drawText(QPointF(w - m.horizontalAdvance(numero), y), numero);
  };
  const auto* o = reinterpret_cast<const uint8_t*>(texte.Octets().data());
  QString morceau;
  for (Position l = 0; l < texte.NombreLignes(); ++l) {
    const Position debut = texte.DebutLigne(l), fin = texte.FinLigne(l);
    const bool enGlyphes = parGlyphes && std::none_of(o + debut, o + fin, [&](uint8_t b) { return manque[b]; });
    Position c = debut;
    do {
      // The page is closed only when another row needs room, so a text that exactly fills its last
      // page leaves no blank one after it.
      if (surPage == parPage) {
        finPage();
        if (!imprimante->newPage()) return page;
        ++page;
        surPage = 0;
      }
      const Position bout = std::min(fin, c + colonnes);
      const double y = static_cast<double>(surPage) * hauteur + ascendante;
      if (enGlyphes) {
        for (Position i = c; i < bout; ++i) {
          // A space leaves no ink, and positions come from the column, so skipping it shifts
          // nothing.
          if (t.affiche[o[i]] == u' ') continue;
          indices.append(glyphes[o[i]]);
          positions.append(QPointF(static_cast<double>(i - c) * largeur, y));
        }
      } else if (bout > c) {
        morceau.resize(bout - c);
        for (Position i = c; i < bout; ++i) morceau[i - c] = QChar(t.affiche[o[i]]);
        p.drawText(QPointF(0, y), morceau);
      }
      ++surPage;
      // The test comes after the body so that an empty line still uses up its row.
      c = bout;
    } while (c < fin);
  }
  finPage();
  p.end();
  return page;
}

}  // namespace balsorine
