// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the event log, as the console's log file and the web
// edition's log both write them: JSON Lines, UTF-8, one object a line. The
// first line names the format and its version:
//
//   {"format":"balsorine-evenements","version":1}
//   {"type":"image","run":"execution","ligne":1,"client":3,"cle":"abc","serveur":0,"feuille":2,"chemin":"||"}
//
// Every field is described in docs/evenements.md. The lines come without
// their line feed; the writer of the log adds it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/evenements.h"

namespace balsorine {

inline constexpr const char* FormatEvenements = "balsorine-evenements";
inline constexpr int VersionEvenements = 1;

// One event as the JSON text of its line: the fields in a fixed order, no
// blank, texts escaped as JSON wants (\u00xx, lowercase, for the control
// bytes other than \b \f \n \r \t), and one U+FFFD for each byte, or
// broken sequence as far as it went, that is not UTF-8.
std::string LigneJson(const TEvenement& e);
// The same text appended to s; a split and a new server from the engine's
// views, stamped with the context of the runs as the whole event would be.
void AjouterLigneJson(std::string& s, const TEvenement& e);
void AjouterLigneJson(std::string& s, const TEclatementVu& v);
void AjouterLigneJson(std::string& s, const TNouveauServeurVu& v);
// The first line: the format and its version.
std::string PremiereLigneJson();

// For a writer that keeps its own room: the most bytes a line can take,
// and the line written at p, giving its end.
size_t PlaceLigneJson(const TEvenement& e);
size_t PlaceLigneJson(const TEclatementVu& v);
size_t PlaceLigneJson(const TNouveauServeurVu& v);
char* EcrireLigneJson(char* p, const TEvenement& e);
char* EcrireLigneJson(char* p, const TEclatementVu& v);
char* EcrireLigneJson(char* p, const TNouveauServeurVu& v);

// The last line of a log whose command did not end normally, with the run
// and the data line of the last event and the action under way (empty
// between two actions): stopped by a signal, or by the error whose message
// is texte.
size_t PlaceLigneInterruption(std::string_view action);
char* EcrireLigneInterruption(char* p, std::string_view action, int signal);
size_t PlaceLigneErreur(std::string_view action, std::string_view texte);
char* EcrireLigneErreur(char* p, std::string_view action, std::string_view texte);

}  // namespace balsorine
