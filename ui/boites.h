// Message boxes and the end of the program, each through one replaceable
// function, so that the tests can run every handler without a person.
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
using Terminaison = std::function<void(int code)>;

void MontrerErreur(QWidget* parent, const QString& texte);
void MontrerErreur(QWidget* parent, std::string_view texte);

// Ends the program after a fatal stop of the engine: by default, leaves the
// event loop with the code (main returns it).
void TerminerProgramme(int code);

// Replace the box and the end of the program; each returns the former one.
// An empty function gives back the default.
AfficheurErreur RemplacerAfficheurErreur(AfficheurErreur afficheur);
Terminaison RemplacerTerminaison(Terminaison terminaison);

// The text with a non-breaking space for each blank just inside French
// guillemets, so that « and » never part from their word at a line break.
QString Insecables(QString texte);

// Text of a UTF-8 string of the engine.
inline QString Texte(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace balsorine
