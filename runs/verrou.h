// One process per working folder. A process that writes in a folder holds an
// advisory lock (flock) on the file ".balsorine.verrou" in it for as long as
// it writes there; the kernel releases the lock when the descriptor is
// closed or the process ends, so a crash leaves no stale lock. The lock file
// itself is left in place: it is empty and harmless, and removing it would
// let a third process lock a new file while a second still holds the old.
#pragma once

#include <filesystem>
#include <string>

#include "engine/noms_fichiers.h"  // NomFichierVerrou

namespace balsorine {

class VerrouDossier {
 public:
  VerrouDossier() = default;
  ~VerrouDossier();
  VerrouDossier(const VerrouDossier&) = delete;
  VerrouDossier& operator=(const VerrouDossier&) = delete;

  // Takes the lock of the folder (releasing any lock held on another one).
  // Returns false, with Message() set to a French sentence naming the
  // folder, when another process holds it or the lock file cannot be made.
  // Taking again the folder already held succeeds at once.
  bool Prendre(const std::filesystem::path& dossier);
  void Relacher();
  bool Tenu() const { return Descripteur >= 0; }
  const std::string& Message() const { return Texte; }
  // After a refusal: true when another process holds the lock, false when
  // the lock file could not be made or opened.
  bool Occupe() const { return Occupe_; }

 private:
  int Descripteur = -1;
  std::filesystem::path Tenu_;
  std::string Texte;
  bool Occupe_ = false;
};

}  // namespace balsorine
