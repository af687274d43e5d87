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

void QuitterBoucle(int code) { QCoreApplication::exit(code); }

AfficheurErreur& Afficheur() {
  static AfficheurErreur a = BoiteErreur;
  return a;
}

Terminaison& Fin() {
  static Terminaison t = QuitterBoucle;
  return t;
}

}  // namespace

QString Insecables(QString texte) {
  constexpr QChar insecable(0x00A0);
  texte.replace(QStringLiteral("\u00AB "), QString(QChar(0x00AB)) + insecable);
  texte.replace(QStringLiteral(" \u00BB"), QString(insecable) + QChar(0x00BB));
  return texte;
}

void MontrerErreur(QWidget* parent, const QString& texte) {
  // The box may come up during a handler that shows the hourglass: the
  // user must see the normal arrow over it.
  const bool sablier = QApplication::overrideCursor() != nullptr;
  if (sablier) QApplication::setOverrideCursor(Qt::ArrowCursor);
  Afficheur()(parent, texte);
  if (sablier) QApplication::restoreOverrideCursor();
}

void MontrerErreur(QWidget* parent, std::string_view texte) { MontrerErreur(parent, Texte(texte)); }

void TerminerProgramme(int code) { Fin()(code); }

AfficheurErreur RemplacerAfficheurErreur(AfficheurErreur afficheur) {
  AfficheurErreur ancien = std::move(Afficheur());
  Afficheur() = afficheur ? std::move(afficheur) : AfficheurErreur(BoiteErreur);
  return ancien;
}

Terminaison RemplacerTerminaison(Terminaison terminaison) {
  Terminaison ancienne = std::move(Fin());
  Fin() = terminaison ? std::move(terminaison) : Terminaison(QuitterBoucle);
  return ancienne;
}

}  // namespace balsorine
