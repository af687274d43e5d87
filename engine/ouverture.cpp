// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ouverture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/erreurs.h"

namespace balsorine {

int OuvrirFichierTravail(const std::filesystem::path& chemin, TOuverture quoi, std::string_view nom, unsigned mode) {
  const bool ecrit = quoi != TOuverture::Lecture;
  const char* operation = ecrit ? "création" : "ouverture";
  // Not emptied at the opening (O_TRUNC): a file that turns out to be
  // another file's second name must be left as it is. O_NONBLOCK: a pipe
  // with no writer, or no reader, must not hold the opening.
  int drapeaux = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  drapeaux |= quoi == TOuverture::Lecture ? O_RDONLY : quoi == TOuverture::Creation ? O_WRONLY | O_CREAT : O_RDWR | O_CREAT;
  int fd;
  do {
    errno = 0;
    fd = ::open(chemin.c_str(), drapeaux, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int cause = errno;
    struct stat e {};
    if (::lstat(chemin.c_str(), &e) == 0) {
      if (S_ISLNK(e.st_mode)) throw ErreurES(operation, nom, CauseLien);
      if (!S_ISREG(e.st_mode) && !S_ISDIR(e.st_mode)) throw ErreurES(operation, nom, CausePasFichier);
    }
    throw ErreurES(operation, nom, cause);
  }
  struct stat e {};
  int cause = 0;
  if (::fstat(fd, &e) != 0)
    cause = errno;
  else if (S_ISDIR(e.st_mode) && ecrit)
    cause = EISDIR;
  else if (!S_ISREG(e.st_mode) && !S_ISDIR(e.st_mode))
    cause = CausePasFichier;
  else if (ecrit && e.st_nlink > 1)
    cause = CauseLienPhysique;
  else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    cause = errno;
  else if (ecrit && e.st_size > 0 && ::ftruncate(fd, 0) != 0)
    cause = errno;
  if (cause != 0) {
    ::close(fd);
    throw ErreurES(operation, nom, cause);
  }
  return fd;
}

}  // namespace balsorine
