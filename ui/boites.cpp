// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/boites.h"

#include <QApplication>
#include <QMessageBox>

namespace balsorine {

namespace {

void BoiteErreur(QWidget* parent, const QString& texte) {
  QMessageBox boite(QMessageBox::Critical, QStringLiteral("Erreur"), Insecables(texte), QMessageBox::Ok, parent);
  boite.setObjectName(QStringLiteral("BoiteErreur"));
  boite.exec();
}

// The function that the tests replace, owned here for the program's life.
struct Remplacables {
  AfficheurErreur Afficheur = BoiteErreur;
};

Remplacables& Actuelles() {
  static Remplacables r;
  return r;
}

}  // namespace

QString Insecables(QString texte) {
  constexpr QChar insecable(0x00A0);
  texte.replace(QStringLiteral("\u00AB "), QString(QChar(0x00AB)) + insecable);
  texte.replace(QStringLiteral(" \u00BB"), QString(insecable) + QChar(0x00BB));
  // Nor the high punctuation from the word before it: a wrapped line never
  // begins with « ; », « : », « ! » or « ? ».
  for (const char c : {';', ':', '!', '?'})
    texte.replace(QString(QLatin1Char(' ')) + QLatin1Char(c), QString(insecable) + QLatin1Char(c));
  return texte;
}

void MontrerErreur(QWidget* parent, const QString& texte) {
  // The box may come up during a handler that shows the hourglass: the
  // user must see the normal arrow over it.
  const bool sablier = QApplication::overrideCursor() != nullptr;
  if (sablier) QApplication::setOverrideCursor(Qt::ArrowCursor);
  Actuelles().Afficheur(parent, texte);
  if (sablier) QApplication::restoreOverrideCursor();
}

void MontrerErreur(QWidget* parent, std::string_view texte) { MontrerErreur(parent, Texte(texte)); }

AfficheurErreur RemplacerAfficheurErreur(AfficheurErreur afficheur) {
  AfficheurErreur ancien = std::move(Actuelles().Afficheur);
  Actuelles().Afficheur = afficheur ? std::move(afficheur) : AfficheurErreur(BoiteErreur);
  return ancien;
}


}  // namespace balsorine
