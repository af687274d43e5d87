#include "cli/sortie_csv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/erreurs.h"

namespace balsorine::console {

namespace fs = std::filesystem;

namespace {

std::string Message(const std::string& debut, const fs::path& p, int cause) {
  std::string m = "Erreur d'entrée-sortie : " + debut + " « " + p.string() + " »";
  if (cause) m += " (" + TexteCause(cause) + ")";
  return m + ".";
}

}  // namespace

SortieCsv::~SortieCsv() { Abandonner(); }

bool SortieCsv::Ouvrir(const fs::path& cible, std::string& erreur) {
  cible_ = cible;
  std::error_code ec;
  if (fs::is_directory(cible, ec)) {
    erreur = Message("impossible de créer le fichier", cible, EISDIR);
    return false;
  }
  const fs::path dossier = cible.has_parent_path() ? cible.parent_path() : fs::path(".");
  std::string modele = (dossier / ("." + cible.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(modele.data());
  if (fd < 0) {
    erreur = Message("impossible de créer le fichier", cible, errno);
    return false;
  }
  // mkstemp makes the file private; the results get the usual rights.
  const mode_t masque = ::umask(0);
  ::umask(masque);
  ::fchmod(fd, 0666 & ~masque);
  temporaire_ = modele;
  flux_ = ::fdopen(fd, "wb");
  if (!flux_) {
    const int e = errno;
    ::close(fd);
    ::unlink(temporaire_.c_str());
    temporaire_.clear();
    erreur = Message("impossible de créer le fichier", cible, e);
    return false;
  }
  return true;
}

bool SortieCsv::Valider(std::string& erreur) {
  errno = 0;
  const bool ecrit = std::fflush(flux_) == 0 && !std::ferror(flux_);
  int e = errno;
  const bool ferme = std::fclose(flux_) == 0;
  if (!ferme && !e) e = errno;
  flux_ = nullptr;
  if (!ecrit || !ferme) {
    ::unlink(temporaire_.c_str());
    temporaire_.clear();
    erreur = Message("échec de l'écriture sur le fichier", cible_, e);
    return false;
  }
  if (::rename(temporaire_.c_str(), cible_.c_str()) != 0) {
    e = errno;
    ::unlink(temporaire_.c_str());
    temporaire_.clear();
    erreur = Message("impossible de remplacer le fichier", cible_, e);
    return false;
  }
  temporaire_.clear();
  return true;
}

void SortieCsv::Abandonner() {
  if (flux_) std::fclose(flux_);
  flux_ = nullptr;
  if (!temporaire_.empty()) ::unlink(temporaire_.c_str());
  temporaire_.clear();
}

}  // namespace balsorine::console
