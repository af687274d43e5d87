// SPDX-License-Identifier: GPL-3.0-or-later
#include "modeles/lecteur_resultats.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

#include "engine/erreurs.h"

namespace balsorine::csv {

namespace {

// Splits the content into records: fields separated by commas, a field in
// double quotes may hold commas, line ends and doubled quotes. Line ends are
// LF or CR LF; empty lines are skipped.
std::vector<Enregistrement> Decouper(std::string_view s, const std::string& nom, int ligne = 1) {
  // The mark has to go before the fields are read, or it would become part of the first column's
  // name.
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  std::vector<Enregistrement> r;
  size_t i = 0;
  while (i < s.size()) {
    Enregistrement e;
    e.Ligne = ligne;
    std::string champ;
    bool fin = false;
    while (!fin) {
      // A quote opens a quoted field only as the very first character; later in an unquoted field
      // it is refused.
      if (i < s.size() && s[i] == '"' && champ.empty()) {
        const int debut = ligne;
        ++i;
        for (;;) {
          // The line reported is the one where the quote opened, since the content may end many
          // lines further on.
          if (i >= s.size()) Refuser(nom, debut, "guillemet ouvert jamais fermé");
          const char c = s[i++];
          if (c == '"') {
            // A doubled quote stands for one quote inside the field; a single one closes it. The
            // field "a""b" is read as a"b.
            if (i < s.size() && s[i] == '"') {
              champ += '"';
              ++i;
              continue;
            }
            break;
          }
          if (c == '\n') ++ligne;
          champ += c;
        }
        if (i < s.size() && s[i] != ',' && s[i] != '\n' && !(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n'))
          Refuser(nom, ligne, "texte après un champ entre guillemets");
      } else {
        while (i < s.size() && s[i] != ',' && s[i] != '\n') {
          if (s[i] == '"') Refuser(nom, ligne, "guillemet au milieu d'un champ");
          champ += s[i++];
        }
        // The CR of a CR LF belongs to the line end, not to the field; a CR elsewhere in the field
        // is kept.
        if (!champ.empty() && champ.back() == '\r' && (i >= s.size() || s[i] == '\n')) champ.pop_back();
      }
      if (i < s.size() && s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      e.Champs.push_back(std::move(champ));
      champ.clear();
      if (i >= s.size()) {
        fin = true;
      } else if (s[i] == ',') {
        // The loop goes on after a comma even at the end of the content, so "a," gives two fields,
        // the second one empty.
        ++i;
      } else {  // '\n'
        ++i;
        ++ligne;
        fin = true;
      }
    }
    // A line with nothing on it parses as one empty field, which is how it is recognised and
    // skipped.
    if (e.Champs.size() == 1 && e.Champs[0].empty()) continue;
    r.push_back(std::move(e));
  }
  return r;
}

}  // namespace

void Refuser(const std::string& nom, int ligne, const std::string& texte) {
  throw ErreurResultats("Fichier « " + nom + " », ligne " + std::to_string(ligne) + " : " + texte + ".");
}

std::optional<long long> Entier(const std::string& t) {
  long long v = 0;
  const auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Requiring the conversion to stop at the end refuses "12a"; a value too large for long long
  // comes back as an error and is refused too.
  if (erreur != std::errc() || fin != t.data() + t.size() || t.empty()) return std::nullopt;
  return v;
}

// Without std::from_chars for a double, which some toolchains lack.
std::optional<double> Reel(const std::string& t) {
  bool chiffre = false, point = false;
  // The form is checked by hand first: an optional minus, digits and at most one point, so "1e5",
  // "+3" and " 7" are refused before the stream sees them.
  for (size_t i = !t.empty() && t[0] == '-' ? 1 : 0; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      chiffre = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!chiffre) return std::nullopt;
  std::istringstream lu(t);
  // The classic locale makes the point the decimal separator, whatever the global locale is.
  lu.imbue(std::locale::classic());
  double v = 0;
  lu >> v;
  if (lu.fail() || !std::isfinite(v)) return std::nullopt;
  return v;
}

void Somme::Ajouter(double v) {
  // N is still the count before this value: at zero, the first value replaces the initial 0 of Min
  // and Max, which would otherwise distort them.
  Min = N ? std::min(Min, v) : v;
  Max = N ? std::max(Max, v) : v;
  Total += v;
  ++N;
}

Fichier Ouvrir(const std::filesystem::path& chemin) {
  const std::string nom = chemin.string();
  errno = 0;
  std::error_code ec;
  Fichier f(std::fopen(chemin.c_str(), "rb"), std::fclose);
  // On some systems a folder can be opened for reading and fails only later, so it is tested
  // apart.
  if (!f || std::filesystem::is_directory(chemin, ec)) {
    const int cause = std::filesystem::is_directory(chemin, ec) ? EISDIR : errno;
    throw ErreurResultats("Le fichier « " + nom + " » ne peut pas être ouvert" +
                          (cause ? " (" + TexteCause(cause) + ")" : std::string()) + ".");
  }
  return f;
}

bool Lecteur::Prochain(Enregistrement& e) {
  for (;;) {
    std::string t;
    const int debut = ligne_;
    size_t guillemets = 0;
    while (Ligne(t)) {
      guillemets = static_cast<size_t>(std::count(t.begin(), t.end(), '"'));
      // A record is complete when its quotes are even in number, since a doubled quote adds two
      // and so does a closed field. An odd count means a field is still open, and the next line is
      // appended to t. If the content ends first, Decouper refuses the open quote.
      if (guillemets % 2 == 0) break;
    }
    // Both tests are needed: a last line without a line end also sets fin_, but leaves text in t
    // that is still to be returned.
    if (t.empty() && fin_) return false;
    std::vector<Enregistrement> r = Decouper(t, nom_, debut);
    if (r.empty()) continue;  // an empty line
    e = std::move(r.front());
    return true;
  }
}

// Appends the next line, with its line end, to t; false at the end.
bool Lecteur::Ligne(std::string& t) {
  // t may already hold earlier lines of the same record; the limit applies to the current line
  // only.
  const size_t depart = t.size();
  for (;;) {
    int c;
    if (f_) {
      c = getc_unlocked(f_);
      if (c == EOF && std::ferror(f_)) throw ErreurResultats("Le fichier « " + nom_ + " » ne peut pas être lu.");
    } else {
      // The cast keeps byte 0xFF apart from EOF, which is negative.
      c = pos_ < texte_.size() ? static_cast<unsigned char>(texte_[pos_++]) : EOF;
    }
    if (c == EOF) {
      fin_ = true;
      return false;
    }
    // Tested before the append, so a line may hold at most MaxLigne bytes, its line end included.
    if (t.size() - depart >= MaxLigne) Refuser(nom_, ligne_, "ligne trop longue (plus de 1 Mio)");
    t += static_cast<char>(c);
    if (c == '\n') {
      ++ligne_;
      return true;
    }
  }
}

Colonnes::Colonnes(Lecteur& lecteur, const std::string& nom, const char* sorte) : nom_(nom), sorte_(sorte) {
  if (!lecteur.Prochain(entete_))
    throw ErreurResultats("Le fichier « " + nom + " » est vide : ce n'est pas un fichier " + sorte + ".");
  for (size_t k = 0; k < entete_.Champs.size(); ++k)
    if (!index_.emplace(entete_.Champs[k], k).second)
      Refuser(nom, entete_.Ligne, "la colonne « " + entete_.Champs[k] + " » figure deux fois");
}

std::optional<size_t> Colonnes::Chercher(const char* colonne) const {
  const auto t = index_.find(colonne);
  return t == index_.end() ? std::nullopt : std::optional<size_t>(t->second);
}

size_t Colonnes::Exiger(const char* colonne) const {
  const std::optional<size_t> k = Chercher(colonne);
  if (!k)
    Refuser(nom_, entete_.Ligne,
            std::string("il manque la colonne « ") + colonne + " » : ce n'est pas un fichier " + sorte_);
  return *k;
}

}  // namespace balsorine::csv
