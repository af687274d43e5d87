// SPDX-License-Identifier: GPL-3.0-or-later
// One process per working folder. A process that writes in a folder holds an
// advisory lock (flock) on the folder itself, on a descriptor of the folder
// opened with O_DIRECTORY, for as long as it writes there; the kernel
// releases the lock when the descriptor is closed or the process ends, so a
// crash leaves no stale lock. No file of the folder takes part in it:
// nothing made, removed or replaced inside the folder can let a second
// process in.
#pragma once

#include <filesystem>
#include <string>

namespace balsorine {

class VerrouDossier {
 public:
  VerrouDossier() = default;
  ~VerrouDossier();
  VerrouDossier(const VerrouDossier&) = delete;
  VerrouDossier& operator=(const VerrouDossier&) = delete;

  // Takes the lock of the folder (releasing any lock held on another one).
  // Returns false, with Message() set to a French sentence naming the
  // folder, when another process holds it (Occupe()) or when the lock
  // cannot be taken at all (the folder cannot be opened, its path is too
  // long, the file system refuses the lock): both are refusals, never a
  // run without the lock. Taking again the folder already held succeeds
  // at once.
  bool Prendre(const std::filesystem::path& dossier);
  void Relacher();
  bool Tenu() const { return Descripteur >= 0; }
  // The folder held, absolute and without links; empty when none is.
  const std::filesystem::path& Dossier() const { return Tenu_; }
  const std::string& Message() const { return Texte; }
  // After a refusal: true when another process holds the lock, false when
  // it could not be taken for another cause.
  bool Occupe() const { return Occupe_; }

 private:
  int Descripteur = -1;
  std::filesystem::path Tenu_;
  std::string Texte;
  bool Occupe_ = false;
};

}  // namespace balsorine
