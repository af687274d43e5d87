#include "runs/verrou.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/erreurs.h"

namespace balsorine {

namespace fs = std::filesystem;

VerrouDossier::~VerrouDossier() { Relacher(); }

void VerrouDossier::Relacher() {
  if (Descripteur >= 0) ::close(Descripteur);
  Descripteur = -1;
  Tenu_.clear();
}

bool VerrouDossier::Prendre(const fs::path& dossier) {
  std::error_code ec;
  fs::path absolu = fs::weakly_canonical(fs::absolute(dossier, ec), ec);
  if (absolu.empty()) absolu = dossier;
  if (Descripteur >= 0 && absolu == Tenu_) return true;
  Relacher();
  Occupe_ = false;
  const fs::path chemin = absolu / NomFichierVerrou;
  const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    Texte = "Le dossier de travail « " + absolu.string() + " » ne peut pas être verrouillé : " +
            TexteCause(errno) + ".";
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int cause = errno;
    ::close(fd);
    Occupe_ = cause == EWOULDBLOCK;
    if (Occupe_)
      Texte = "Le dossier de travail « " + absolu.string() +
              " » est déjà utilisé par un autre programme Balsorine : attendez qu'il se termine ou "
              "choisissez un autre dossier.";
    else
      Texte = "Le dossier de travail « " + absolu.string() + " » ne peut pas être verrouillé : " +
              TexteCause(cause) + ".";
    return false;
  }
  Descripteur = fd;
  Tenu_ = absolu;
  Texte.clear();
  return true;
}

}  // namespace balsorine
