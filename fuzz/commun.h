// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a working folder made once per process, and
// a stop that libFuzzer reports as a crash, with the reason on stderr.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/etat.h"

namespace balsorine::fuzz {

// Aborts with the reason: a property does not hold for the current input.
[[noreturn]] inline void Defaut(const std::string& raison) {
  std::fprintf(stderr, "\n*** défaut : %s\n", raison.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void Exiger(bool condition, const std::string& raison) {
  if (!condition) Defaut(raison);
}

// The engine's working folder: a new folder under the system's temporary
// folder, removed when the process ends normally.
inline const std::filesystem::path& DossierTravail(const char* nom) {
  static const std::filesystem::path chemin = [nom] {
    std::string modele = (std::filesystem::temp_directory_path() / (std::string("balsorine-fuzz-") + nom + "-XXXXXX")).string();
    if (::mkdtemp(modele.data()) == nullptr) Defaut("dossier temporaire impossible à créer");
    std::filesystem::path p(modele);
    Etat.Dossier = p;
    ReinitialiserEtat();
    std::atexit([] {
      ReinitialiserEtat();
      std::error_code ec;
      std::filesystem::remove_all(Etat.Dossier, ec);
    });
    return p;
  }();
  return chemin;
}

inline std::string LireOctets(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// True when the file holds exactly these bytes. Reads into a buffer kept
// between calls: the targets compare megabytes at every input.
inline bool MemeOctets(const std::filesystem::path& p, const std::string& attendu) {
  static std::vector<char> tampon;
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (f == nullptr) return false;
  tampon.resize(attendu.size() + 1);
  const size_t lu = std::fread(tampon.data(), 1, tampon.size(), f);
  std::fclose(f);
  return lu == attendu.size() && std::memcmp(tampon.data(), attendu.data(), lu) == 0;
}

// The keys of a listing (a partition walk or a range query's answer): the
// lines made of lowercase letters followed by two blanks, in file order.
inline std::vector<std::string> ClesListees(const std::string& texte) {
  std::vector<std::string> cles;
  size_t d = 0;
  while (d < texte.size()) {
    size_t f = texte.find("\r\n", d);
    if (f == std::string::npos) f = texte.size();
    const std::string_view l(texte.data() + d, f - d);
    if (l.size() > 2 && l.substr(l.size() - 2) == "  ") {
      bool lettres = true;
      for (char c : l.substr(0, l.size() - 2)) lettres = lettres && c >= 'a' && c <= 'z';
      if (lettres) cles.emplace_back(l.substr(0, l.size() - 2));
    }
    d = f + 2;
  }
  return cles;
}

}  // namespace balsorine::fuzz
