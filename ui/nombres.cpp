// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nombres.h"

#include "engine/fichier_texte.h"

namespace balsorine {

QLocale LocaleInterface() {
  QLocale l(QLocale::French, QLocale::France);
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l;
}

QString TexteReel(double v) {
  QString t = QString::fromStdString(Reel(v, 0));
  t.replace(QLatin1Char('.'), QLatin1Char(','));
  return t;
}

// Zero, one and negative counts take no "s". The word must not contain a marker such as %1, which
// the later arg call would replace.
QString Pluriel(int n, const char* mot) {
  return QStringLiteral("%1 %2%3").arg(n).arg(QString::fromUtf8(mot)).arg(n > 1 ? "s" : "");
}

QString TextePourcentage(double v) { return TexteReel(v) + QChar(0x00A0) + QLatin1Char('%'); }

}  // namespace balsorine
