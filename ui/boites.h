// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes, through one replaceable function, so that the tests can run
// every handler without a person. (A fatal stop of the engine does not end
// the program: the window stays, see TForm1::Proteger.)
//
// Every message of the window is an error box: modal, an error icon, one OK
// button, no help topic.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace balsorine {

using AfficheurErreur = std::function<void(QWidget* parent, const QString& texte)>;

void MontrerErreur(QWidget* parent, const QString& texte);
void MontrerErreur(QWidget* parent, std::string_view texte);

// Replaces the box; returns the former one. An empty function gives back
// the default.
AfficheurErreur RemplacerAfficheurErreur(AfficheurErreur afficheur);

// The text with a non-breaking space for each blank just inside French
// guillemets and before « ; », « : », « ! » and « ? », so that they never
// part from their word at a line break.
QString Insecables(QString texte);

// Text of a UTF-8 string of the engine.
inline QString Texte(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace balsorine
