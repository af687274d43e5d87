// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dossier_travail.h"

#include <system_error>

#include "engine/erreurs.h"

namespace balsorine {

namespace fs = std::filesystem;

namespace {

// Chooses and creates the working folder and sorts the command line's words into options and
// files. Folders are compared as the file system knows them, so a link to the home folder counts
// as the home folder, and a comparison that fails counts as different. Failures come back as
// French sentences for the caller to show, not as exceptions from the file system calls.
bool MemeDossier(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool meme = fs::equivalent(a, b, ec);
  return !ec && meme;
}

}  // namespace

fs::path DossierDeDepart(const std::optional<fs::path>& option, const fs::path& courant, const fs::path& maison) {
  if (option) return *option;
  // From /home/u with that same home, the result is /home/u/Balsorine. With no home known, the
  // current folder is kept, even the root.
  if (!maison.empty() && (MemeDossier(courant, maison) || MemeDossier(courant, "/"))) return maison / NomDossierMaison;
  return courant;
}

std::optional<std::string> PreparerDossierTravail(const fs::path& dossier) {
  std::error_code ec;
  fs::create_directories(dossier, ec);
  // A folder that already exists is no error for create_directories, so ec is tested, not its
  // result. The last !ec keeps an error met by is_directory itself from being replaced.
  if (!ec && !fs::is_directory(dossier, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (!ec) return std::nullopt;
  std::string m = "Le dossier de travail « " + dossier.string() + " » ne peut pas être créé";
  // In another category the number would not be a system error code, so the sentence then gives no
  // cause.
  if (ec.category() == std::generic_category() || ec.category() == std::system_category())
    m += " : " + TexteCause(ec.value());
  return m + ".";
}

ArgumentsFenetre LireArgumentsFenetre(const std::vector<std::string>& arguments) {
  ArgumentsFenetre a;
  bool options = true;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& m = arguments[i];
    if (options && m == "--") {
      // After "--" each word is a file, even "-h".
      options = false;
    } else if (options && (m == "-h" || m == "--help" || m == "--aide")) {
      a.Aide = true;
    } else if (options && m == "--version") {
      a.Version = true;
    } else if (options && (m == "--dossier" || m.starts_with("--dossier="))) {
      std::string d;
      if (m == "--dossier") {
        // Takes the next word whatever it is. As the last word, --dossier leaves d empty and is
        // refused, just like "--dossier=".
        if (i + 1 < arguments.size()) d = arguments[++i];
      } else {
        d = m.substr(std::string_view("--dossier=").size());
      }
      if (d.empty()) {
        if (!a.Refus) a.Refus = "L'option --dossier attend un nom de dossier.";
      } else {
        // When the option is repeated, the last folder given wins.
        a.Dossier = fs::path(d);
      }
    } else if (options && m.size() > 1 && m.front() == '-') {
      // The toolkit's own options.
    } else {
      // A lone "-" also ends up here, since an option needs more than one character.
      a.Fichiers.push_back(m);
    }
  }
  return a;
}

// The options listed here must be kept in step with those LireArgumentsFenetre reads.
std::string TexteAideFenetre() {
  return "Utilisation : balsorine [--dossier DOSSIER] [RÉSULTATS.csv ...]\n"
         "\n"
         "Ouvre la fenêtre du simulateur Balsorine, un fichier distribué et scalable\n"
         "organisé par hachage digital.\n"
         "\n"
         "  --dossier DOSSIER   dossier de travail (créé s'il manque). Sans cette option :\n"
         "                      le dossier courant, ou ~/Balsorine quand le programme est\n"
         "                      lancé depuis le dossier personnel ou le menu du bureau.\n"
         "  RÉSULTATS.csv       les résultats d'une expérience de balsorine-cli, chacun\n"
         "                      dans une fenêtre de graphiques.\n"
         "  -h, --help, --aide  cette aide.\n"
         "  --version           la version du programme.\n"
         "\n"
         "Un seul programme Balsorine à la fois par dossier de travail. La console :\n"
         "balsorine-cli --aide.\n";
}

}  // namespace balsorine
