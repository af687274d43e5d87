// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window works, and what its command line asks, decided without
// the toolkit so that --help and --version answer with no display.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace balsorine {

// The folder made for the window's files in the home folder.
inline constexpr const char* NomDossierMaison = "Balsorine";

// The working folder at start: the folder given by --dossier; else, when the
// program starts in the home folder itself or in the root folder (as a
// desktop menu starts it), "~/Balsorine", so that the files of the runs are
// not strewn among the user's own; else the current folder.
std::filesystem::path DossierDeDepart(const std::optional<std::filesystem::path>& option,
                                      const std::filesystem::path& courant, const std::filesystem::path& maison);

// Creates the folder and its parents when they are missing; a French
// sentence naming it when it cannot be made or is not a folder.
std::optional<std::string> PreparerDossierTravail(const std::filesystem::path& dossier);

// The command line of the window: balsorine [--dossier D] [FICHIER.csv ...].
// Options the program does not know are the toolkit's (-platform, -style...)
// and are left to it; "--" ends the options.
struct ArgumentsFenetre {
  bool Aide = false;
  bool Version = false;
  std::optional<std::filesystem::path> Dossier;
  std::vector<std::string> Fichiers;
  // A refused command line: the French sentence to print.
  std::optional<std::string> Refus;
};
ArgumentsFenetre LireArgumentsFenetre(const std::vector<std::string>& arguments);

// The text of --help, in French.
std::string TexteAideFenetre();

}  // namespace balsorine
