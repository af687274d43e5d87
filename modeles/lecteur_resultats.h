// SPDX-License-Identifier: GPL-3.0-or-later
// The records of a results CSV (an experiment's or a study's), read a line
// at a time from a string or a file, so that a file that is not a results
// file is refused at its first lines instead of being read whole into
// memory; and the checks of its numbers. Shared by the readers of the two
// kinds of results; the messages are French and name the file and the line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modeles/resultats_experience.h"

namespace balsorine::csv {

// One record of the CSV: its fields, unquoted, and the line it starts on.
struct Enregistrement {
  std::vector<std::string> Champs;
  int Ligne = 0;
};

// Throws ErreurResultats: « Fichier « nom », ligne L : texte. »
[[noreturn]] void Refuser(const std::string& nom, int ligne, const std::string& texte);

// A whole field read as an integer; nothing when it is not one.
std::optional<long long> Entier(const std::string& t);
// A decimal without exponent ("-12.50"), whatever the C library's locale
// says (the window's toolkit sets it from the user's environment).
std::optional<double> Reel(const std::string& t);

// Mean, least and greatest value of the values added.
struct Somme {
  int N = 0;
  double Total = 0, Min = 0, Max = 0;
  void Ajouter(double v);
  Resume Resumer() const { return N ? Resume{N, Total / N, Min, Max} : Resume{}; }
};

using Fichier = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// The file opened for reading; ErreurResultats naming it, and the cause,
// when it cannot be (a folder included).
Fichier Ouvrir(const std::filesystem::path& chemin);

// The longest line a results file may have; longer, it is not one.
inline constexpr size_t MaxLigne = 1u << 20;

// A record is a line, and the next ones while a quoted field is open; a
// field in double quotes may hold commas, line ends and doubled quotes.
// Line ends are LF or CR LF; empty lines are skipped; a UTF-8 mark at the
// start is skipped.
class Lecteur {
 public:
  Lecteur(std::string_view texte, const std::string& nom) : texte_(texte), nom_(nom) {}
  Lecteur(std::FILE* f, const std::string& nom) : f_(f), nom_(nom) {}

  // The next record; false at the end of the content.
  bool Prochain(Enregistrement& e);
  // True when the last record given ended at the end of the file, without
  // a line end.
  bool SansFinDeLigne() const { return fin_; }

 private:
  bool Ligne(std::string& t);

  std::string_view texte_;
  size_t pos_ = 0;
  std::FILE* f_ = nullptr;
  const std::string& nom_;
  int ligne_ = 1;
  bool fin_ = false;
};

// The columns of a header, found by their names. sorte ends the messages:
// « ce n'est pas un fichier <sorte> » ("d'étude", "de résultats
// d'expérience").
class Colonnes {
 public:
  // Reads the header; refuses an empty content and a column named twice.
  Colonnes(Lecteur& lecteur, const std::string& nom, const char* sorte);

  // The index of a column; refused when the header lacks it.
  size_t Exiger(const char* colonne) const;
  std::optional<size_t> Chercher(const char* colonne) const;
  bool A(const char* colonne) const { return Chercher(colonne).has_value(); }
  const std::string& Nom(size_t k) const { return entete_.Champs[k]; }
  size_t Nombre() const { return entete_.Champs.size(); }

 private:
  Enregistrement entete_;
  std::map<std::string, size_t> index_;
  const std::string& nom_;
  const char* sorte_;
};

// Opens the file and hands its records to analyser(lecteur, nom).
template <class Analyse>
auto LireFichier(const std::filesystem::path& chemin, Analyse analyser) {
  const std::string nom = chemin.string();
  const Fichier f = Ouvrir(chemin);
  Lecteur lecteur(f.get(), nom);
  return analyser(lecteur, nom);
}

}  // namespace balsorine::csv
