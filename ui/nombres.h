// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers that the window writes in its own texts (labels, tooltips,
// axes): French, as every text of the interface, whatever the user's
// locale: a decimal comma, no thousands separator (as the window's own
// "[1, 3000]" and "2000"), a non-breaking space before a percent sign. The
// files keep their own format (engine/fichier_texte.h); a real shown here is
// the file's figure with its point made a comma, so the two always agree.
// docs/nombres.md says the same for the other front ends.
#pragma once

#include <QLocale>
#include <QString>

namespace balsorine {

// The locale of the charts' axes.
QLocale LocaleInterface();
// A real with 2 decimals, rounded as in the files: "69,44".
QString TexteReel(double v);
// "69,44 %".
QString TextePourcentage(double v);
// A count and its word (UTF-8), with an "s" from 2 on, as French agrees
// it: "0 serveur", "1 noeud modifié", "3 noeuds".
QString Pluriel(int n, const char* mot);

}  // namespace balsorine
