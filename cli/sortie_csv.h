// SPDX-License-Identifier: GPL-3.0-or-later
// A results file written beside its target and renamed over it at the end,
// so that the target holds either its old bytes or the whole new file, never
// a part: a run that is refused, fails or is interrupted leaves it as it was.
// A target that is a device or a pipe (/dev/null, a FIFO) is written in place;
// through a symbolic link, the file it names is replaced and the link kept.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace balsorine::console {

class SortieCsv {
 public:
  SortieCsv() = default;
  SortieCsv(const SortieCsv&) = delete;
  SortieCsv& operator=(const SortieCsv&) = delete;
  ~SortieCsv();  // abandons a file not yet committed

  // Creates the hidden temporary file in the target's folder. On failure,
  // gives false and the French message naming the target.
  bool Ouvrir(const std::filesystem::path& cible, std::string& erreur);

  std::FILE* Flux() const { return flux_; }

  // Flushes, closes and renames over the target. On failure, gives false,
  // the message, and the temporary file is removed.
  bool Valider(std::string& erreur);

  // Closes and removes the temporary file; the target is not touched.
  void Abandonner();

 private:
  std::filesystem::path cible_, temporaire_;
  std::FILE* flux_ = nullptr;
};

// Ends the results of a command: with a target (fichier opened), the file
// renamed over it; else standard output flushed. On failure, the message on
// standard error and false.
bool TerminerResultats(SortieCsv& fichier, bool versFichier);

}  // namespace balsorine::console
