// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the files of the working folder. A name of the folder is opened
// only when it is a plain file of its own: a symbolic link in its place is
// not followed (O_NOFOLLOW), a file with other names (a hard link) is not
// written, a pipe or a device is refused without waiting on it, and so is a
// folder to write (a folder to read fails at its first read, "lecture"). A run thus never writes outside its folder, whatever was put there.
#pragma once

#include <filesystem>
#include <string_view>

namespace balsorine {

enum class TOuverture {
  Lecture,   // reading an existing file
  Creation,  // writing a file anew: created, or emptied when it exists
  LectureEcriture,  // reading and writing a file anew, as Creation
};

// The open descriptor (close-on-exec, blocking); ErreurES on the operation
// "ouverture" or "création" naming nom, with CauseLien, CauseLienPhysique,
// CausePasFichier or the errno value as its cause. mode: the rights of a
// file created.
int OuvrirFichierTravail(const std::filesystem::path& chemin, TOuverture quoi, std::string_view nom,
                         unsigned mode = 0666);

}  // namespace balsorine
