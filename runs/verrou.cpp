// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/verrou.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/erreurs.h"

namespace balsorine {

namespace fs = std::filesystem;

// Holds a folder for this process. Prendre records Descripteur and Tenu_ only once the folder is
// open and locked, so Descripteur >= 0 means the lock is held; Relacher undoes both and may be
// called when nothing is held.
VerrouDossier::~VerrouDossier() { Relacher(); }

void VerrouDossier::Relacher() {
  if (Descripteur >= 0) ::close(Descripteur);
  Descripteur = -1;
  Tenu_.clear();
}

bool VerrouDossier::Prendre(const fs::path& dossier) {
  std::error_code ec;
  // Resolved so that two spellings of one folder compare equal with Tenu_.
  fs::path absolu = fs::weakly_canonical(fs::absolute(dossier, ec), ec);
  if (absolu.empty()) absolu = dossier;
  if (Descripteur >= 0 && absolu == Tenu_) return true;
  // The former lock goes first, so a refusal below leaves no folder held.
  Relacher();
  Occupe_ = false;
  auto refus = [&](int cause) {
    Texte = "Le dossier de travail « " + absolu.string() + " » ne peut pas être verrouillé : " + TexteCause(cause) +
            " ; aucune exécution n'y est lancée sans son verrou.";
    return false;
  };
  int fd;
  do {
    fd = ::open(absolu.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return refus(errno);
  int r;
  do {
    // LOCK_NB makes flock fail with EWOULDBLOCK instead of waiting for the holder.
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    // Saved before close, which may change errno.
    const int cause = errno;
    ::close(fd);
    Occupe_ = cause == EWOULDBLOCK;
    if (!Occupe_) return refus(cause);
    Texte = "Le dossier de travail « " + absolu.string() +
            " » est déjà utilisé par un autre programme Balsorine : attendez qu'il se termine ou "
            "choisissez un autre dossier.";
    return false;
  }
  Descripteur = fd;
  Tenu_ = absolu;
  Texte.clear();
  return true;
}

}  // namespace balsorine
