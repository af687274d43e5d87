// SPDX-License-Identifier: GPL-3.0-or-later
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
  const fs::file_status etat = fs::status(cible, ec);
  if (fs::is_directory(etat)) {
    erreur = Message("impossible de créer le fichier", cible, EISDIR);
    return false;
  }
  // A device or a pipe (/dev/null, /dev/stdout, a FIFO) is written in place:
  // there is nothing to keep, and it must not be replaced by a file.
  if (fs::exists(etat) && !fs::is_regular_file(etat)) {
    errno = 0;
    flux_ = std::fopen(cible.c_str(), "wb");
    if (!flux_) {
      erreur = Message("impossible de créer le fichier", cible, errno);
      return false;
    }
    return true;
  }
  // Through a link, the file it names is the one replaced (a dangling link
  // names the file to make); the link stays as it is.
  for (int liens = 0; liens < 40 && fs::is_symlink(fs::symlink_status(cible_, ec)); ++liens) {
    const fs::path lien = fs::read_symlink(cible_, ec);
    if (ec) break;
    cible_ = lien.is_absolute() ? lien : cible_.parent_path() / lien;
  }
  const fs::path dossier = cible_.has_parent_path() ? cible_.parent_path() : fs::path(".");
  std::string modele = (dossier / ("." + cible_.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(modele.data());
  if (fd < 0) {
    erreur = Message("impossible de créer le fichier", cible, errno);
    return false;
  }
  // mkstemp makes the file private; the results keep the rights of the file
  // they replace, or get the usual ones.
  struct stat ancien {};
  if (::stat(cible_.c_str(), &ancien) == 0) {
    ::fchmod(fd, ancien.st_mode & 07777);
  } else {
    const mode_t masque = ::umask(0);
    ::umask(masque);
    ::fchmod(fd, 0666 & ~masque);
  }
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
    if (!temporaire_.empty()) ::unlink(temporaire_.c_str());
    temporaire_.clear();
    erreur = Message("échec de l'écriture sur le fichier", cible_, e);
    return false;
  }
  if (temporaire_.empty()) return true;  // written in place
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

bool TerminerResultats(SortieCsv& fichier, bool versFichier) {
  if (versFichier) {
    std::string erreur;
    if (fichier.Valider(erreur)) return true;
    std::fprintf(stderr, "%s\n", erreur.c_str());
    return false;
  }
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "Erreur d'entrée-sortie : échec de l'écriture sur la sortie standard.\n");
  return false;
}

}  // namespace balsorine::console
