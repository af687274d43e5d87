// Helpers shared by the tests: a fresh working folder and file access.
#pragma once

#include <filesystem>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/etat.h"

namespace balsorine::test {

// A new empty folder under the system's temporary folder; the engine's
// state is reset and works in it. Removed at the end of the test.
class DossierTemporaire {
 public:
  DossierTemporaire() {
    static int compteur = 0;
    chemin_ = std::filesystem::temp_directory_path() /
              ("balsorine-test-" + std::to_string(::getpid()) + "-" + std::to_string(++compteur));
    std::filesystem::remove_all(chemin_);
    std::filesystem::create_directories(chemin_);
    Etat.Dossier = chemin_;
    ReinitialiserEtat();
  }
  ~DossierTemporaire() {
    ReinitialiserEtat();
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  const std::filesystem::path& Chemin() const { return chemin_; }
  std::filesystem::path operator/(const char* nom) const { return chemin_ / nom; }

 private:
  std::filesystem::path chemin_;
};

// Whole content of a file, as bytes.
inline std::string LireOctets(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Lines of a CR LF text file, as bytes (without the line ends).
inline std::vector<std::string> LireLignes(const std::filesystem::path& p) {
  const std::string o = LireOctets(p);
  std::vector<std::string> lignes;
  size_t d = 0;
  while (d < o.size()) {
    size_t f = o.find("\r\n", d);
    if (f == std::string::npos) {
      lignes.push_back(o.substr(d));
      break;
    }
    lignes.push_back(o.substr(d, f - d));
    d = f + 2;
  }
  return lignes;
}

}  // namespace balsorine::test
