// The event log of balsorine-cli (--evenements FICHIER): the events of
// every run of the process as JSON Lines, UTF-8, one object a line ended
// by a line feed. The first line names the format and its version:
//
//   {"format":"balsorine-evenements","version":1}
//   {"type":"image","run":"execution","ligne":1,"client":3,"cle":"abc","serveur":0,"feuille":2,"chemin":"||"}
//
// Every field is described in docs/evenements.md.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/evenements.h"

namespace balsorine::console {

inline constexpr const char* FormatEvenements = "balsorine-evenements";
inline constexpr int VersionEvenements = 1;

// One event as the JSON text of its line (without the line feed).
std::string LigneJson(const TEvenement& e);

class JournalEvenements : public TEcouteur {
 public:
  // Creates the file and writes the first line; ErreurES when it cannot.
  explicit JournalEvenements(const std::filesystem::path& chemin);
  ~JournalEvenements() override;
  JournalEvenements(const JournalEvenements&) = delete;
  JournalEvenements& operator=(const JournalEvenements&) = delete;

  // ErreurES on a failed write, at the latest when the file is closed.
  void Recevoir(const TEvenement& e) override;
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
  void Ecrire(const std::string& ligne);
  void Finir(const std::string& ligne) noexcept;
  std::filesystem::path chemin_;
  std::FILE* f_ = nullptr;
  std::vector<char> tampon_;
};

}  // namespace balsorine::console
