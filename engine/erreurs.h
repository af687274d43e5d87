// SPDX-License-Identifier: GPL-3.0-or-later
// The two kinds of error that leave the engine.
//
// ArretFatal: a broken limit or a failed consistency check, thrown by
// Arreter only, after the message hook, the trace lines, the event and the
// closing of the trace file; the front end shows TexteBoite in a modal error
// box with one OK button and ends the program.
//
// ErreurES: a failed file operation. It names the operation and the file;
// the front end reports it and the running command ends.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace balsorine {

class ArretFatal : public std::runtime_error {
 public:
  explicit ArretFatal(const std::string& texteBoite) : std::runtime_error(texteBoite), TexteBoite(texteBoite) {}
  std::string TexteBoite;
};

class ErreurES : public std::runtime_error {
 public:
  // Operation: "ouverture", "création", "lecture", "écriture", "positionnement",
  // "fermeture", "suppression", "renommage". Cause: an errno value (0 for none)
  // or one of the causes below. Detail, when not empty, says where the fault
  // lies (a damaged record: its number and the field at fault) and follows
  // the cause in the message.
  ErreurES(std::string_view operation, std::string_view fichier, int cause, std::string_view detail = {});
  std::string Operation;
  std::string Fichier;
  int Cause;
  std::string Detail;
};

// Causes that are not errno values (errno values are all positive).
constexpr int CauseTronque = -1;          // the file ends before the data it must hold
constexpr int CauseEndommage = -2;        // a record holds values the engine cannot use
constexpr int CauseLigneTropLongue = -3;  // a text line longer than any line the program writes
constexpr int CauseLien = -4;             // a symbolic link where a working file belongs
constexpr int CauseLienPhysique = -5;     // a working file that has other names (hard links)
constexpr int CausePasFichier = -6;       // a pipe, a device or a socket where a working file belongs

// A key that no server can hold: outside the letters 'a'..'z' at an
// insertion, or met by a multicast that finds no server (a range query's key
// below or above the whole key space). Nothing has been written when it is
// thrown; the front end reports it and the command ends.
class ErreurCle : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A run stopped from outside (a stopping signal to the console): thrown
// where a run is about to take its next key, after which the run's files
// are closed as after any error, on whole lines. Signal: its number.
class Interruption : public std::runtime_error {
 public:
  explicit Interruption(int signal)
      : std::runtime_error("Exécution interrompue par le signal " + std::to_string(signal)), Signal(signal) {}
  int Signal;
};

// A text that a message quotes, with its control characters shown rather
// than sent as they are (a NUL would cut the message, a lone CR overwrite
// it): \0, \r, \n, \t, and \xHH for the others.
std::string TexteVisible(std::string_view texte);

// French text of an errno value.
std::string TexteCause(int cause);

// What a site of a fatal stop says. Message goes to the message hook (when
// not empty and the hook is set), LigneTrace is written to the trace file
// (when not empty); TexteBoite is the text of the error box. A site with
// more lines (the checks' dumps) writes them before it calls Arreter.
struct TArret {
  std::string_view Message = {};
  std::string_view LigneTrace = {};
  std::string_view TexteBoite = {};
};

// The fatal stop, in its fixed order: the hook message, the trace line, the
// event Arret to the listener, the trace file closed, then ArretFatal.
[[noreturn]] void Arreter(const TArret& arret);

}  // namespace balsorine
