// SPDX-License-Identifier: GPL-3.0-or-later
// The event log of balsorine-cli (--evenements FICHIER): the events of
// every run of the process as JSON Lines, UTF-8, one object a line ended
// by a line feed. The first line names the format and its version:
//
//   {"format":"balsorine-evenements","version":1}
//   {"type":"image","run":"execution","ligne":1,"client":3,"cle":"abc","serveur":0,"feuille":2,"chemin":"||"}
//
// Every field is described in docs/evenements.md; the lines are written by
// runs/lignes_evenements.h, as the web edition's log writes them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/evenements.h"
#include "runs/lignes_evenements.h"

namespace balsorine::console {

class JournalEvenements : public TEcouteur {
 public:
  // Creates the file and writes the first line; ErreurES when it cannot.
  explicit JournalEvenements(const std::filesystem::path& chemin);
  ~JournalEvenements() override;
  JournalEvenements(const JournalEvenements&) = delete;
  JournalEvenements& operator=(const JournalEvenements&) = delete;

  // ErreurES on a failed write, at the latest when the file is closed.
  void Recevoir(const TEvenement& e) override;
  void RecevoirEclatement(const TEclatementVu& v) override;
  void RecevoirNouveauServeur(const TNouveauServeurVu& v) override;
  void Fermer();
  // The last line of a log whose command did not end normally, then the
  // file closed; nothing is reported (the command is failing already), and
  // a log that failed itself is left as it is. Interrompu: stopped by the
  // signal. Echoue: stopped by the error whose message is texte. Both carry
  // the run and the data line of the last event, and the action under way
  // (empty when the command stopped between two actions).
  void Interrompu(const std::string& action, int signal) noexcept;
  void Echoue(const std::string& action, const std::string& texte) noexcept;

 private:
  char* Tampon(size_t place);
  void Ecrire(char* fin);
  void Vider();
  void Envoyer(const char* octets, size_t n);
  void Finir(char* fin) noexcept;
  std::filesystem::path chemin_;
  std::FILE* f_ = nullptr;
  std::vector<char> tampon_;  // a file's lines, gathered; empty for standard output
  size_t plein_ = 0;
  bool dansTampon_ = false;  // where Tampon put the line being written
  std::string ligne_;  // a line written at once, in room kept from line to line
};

}  // namespace balsorine::console
