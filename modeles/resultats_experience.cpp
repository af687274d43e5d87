// SPDX-License-Identifier: GPL-3.0-or-later
#include "modeles/resultats_experience.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/erreurs.h"

namespace balsorine {

namespace {

// One record of the CSV: its fields, unquoted, and the line it starts on.
struct Enregistrement {
  std::vector<std::string> Champs;
  int Ligne = 0;
};

[[noreturn]] void Refuser(const std::string& nom, int ligne, const std::string& texte) {
  throw ErreurResultats("Fichier « " + nom + " », ligne " + std::to_string(ligne) + " : " + texte + ".");
}

// Splits the content into records: fields separated by commas, a field in
// double quotes may hold commas, line ends and doubled quotes. Line ends are
// LF or CR LF; empty lines are skipped.
std::vector<Enregistrement> Decouper(std::string_view s, const std::string& nom, int ligne = 1) {
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  std::vector<Enregistrement> r;
  size_t i = 0;
  while (i < s.size()) {
    Enregistrement e;
    e.Ligne = ligne;
    std::string champ;
    bool fin = false;
    while (!fin) {
      if (i < s.size() && s[i] == '"' && champ.empty()) {
        const int debut = ligne;
        ++i;
        for (;;) {
          if (i >= s.size()) Refuser(nom, debut, "guillemet ouvert jamais fermé");
          const char c = s[i++];
          if (c == '"') {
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
        if (!champ.empty() && champ.back() == '\r' && (i >= s.size() || s[i] == '\n')) champ.pop_back();
      }
      if (i < s.size() && s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      e.Champs.push_back(std::move(champ));
      champ.clear();
      if (i >= s.size()) {
        fin = true;
      } else if (s[i] == ',') {
        ++i;
      } else {  // '\n'
        ++i;
        ++ligne;
        fin = true;
      }
    }
    if (e.Champs.size() == 1 && e.Champs[0].empty()) continue;
    r.push_back(std::move(e));
  }
  return r;
}

std::optional<long long> Entier(const std::string& t) {
  long long v = 0;
  const auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (erreur != std::errc() || fin != t.data() + t.size() || t.empty()) return std::nullopt;
  return v;
}

// A decimal without exponent ("-12.50"), read whatever the C library's
// locale says (the window's toolkit sets it from the user's environment),
// and without std::from_chars for a double, which some toolchains lack.
std::optional<double> Reel(const std::string& t) {
  bool chiffre = false, point = false;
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
  lu.imbue(std::locale::classic());
  double v = 0;
  lu >> v;
  if (lu.fail() || !std::isfinite(v)) return std::nullopt;
  return v;
}

struct Somme {
  int N = 0;
  double Total = 0, Min = 0, Max = 0;
  void Ajouter(double v) {
    Min = N ? std::min(Min, v) : v;
    Max = N ? std::max(Max, v) : v;
    Total += v;
    ++N;
  }
  Resume Resumer() const { return N ? Resume{N, Total / N, Min, Max} : Resume{}; }
};

struct Case {
  int Cellules = 0, Arretees = 0;
  std::array<Somme, NbMesures> Sommes{};
};

}  // namespace

// The longest line a results file may have; longer, it is not one.
constexpr size_t MaxLigne = 1u << 20;

// The records of a content, read a line at a time from a string or a file,
// so that a file that is not a results file is refused at its first lines
// instead of being read whole into memory. A record is a line, and the next
// ones while a quoted field is open.
class LecteurResultats {
 public:
  LecteurResultats(std::string_view texte, const std::string& nom) : texte_(texte), nom_(nom) {}
  LecteurResultats(std::FILE* f, const std::string& nom) : f_(f), nom_(nom) {}

  // True when the last record given ended at the end of the file, without
  // a line end.
  bool SansFinDeLigne() const { return fin_; }

  bool Prochain(Enregistrement& e) {
    for (;;) {
      std::string t;
      const int debut = ligne_;
      size_t guillemets = 0;
      while (Ligne(t)) {
        guillemets = static_cast<size_t>(std::count(t.begin(), t.end(), '"'));
        if (guillemets % 2 == 0) break;
      }
      if (t.empty() && fin_) return false;
      std::vector<Enregistrement> r = Decouper(t, nom_, debut);
      if (r.empty()) continue;  // an empty line
      e = std::move(r.front());
      return true;
    }
  }

 private:
  // Appends the next line, with its line end, to t; false at the end.
  bool Ligne(std::string& t) {
    const size_t depart = t.size();
    for (;;) {
      int c;
      if (f_) {
        c = getc_unlocked(f_);
        if (c == EOF && std::ferror(f_)) throw ErreurResultats("Le fichier « " + nom_ + " » ne peut pas être lu.");
      } else {
        c = pos_ < texte_.size() ? static_cast<unsigned char>(texte_[pos_++]) : EOF;
      }
      if (c == EOF) {
        fin_ = true;
        return false;
      }
      if (t.size() - depart >= MaxLigne) Refuser(nom_, ligne_, "ligne trop longue (plus de 1 Mio)");
      t += static_cast<char>(c);
      if (c == '\n') {
        ++ligne_;
        return true;
      }
    }
  }

  std::string_view texte_;
  size_t pos_ = 0;
  std::FILE* f_ = nullptr;
  const std::string& nom_;
  int ligne_ = 1;
  bool fin_ = false;
};

ResultatsExperience ResultatsExperience::Lire(const std::filesystem::path& chemin) {
  const std::string nom = chemin.string();
  errno = 0;
  std::error_code ec;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(chemin.c_str(), "rb"), std::fclose);
  if (!f || std::filesystem::is_directory(chemin, ec)) {
    const int cause = std::filesystem::is_directory(chemin, ec) ? EISDIR : errno;
    throw ErreurResultats("Le fichier « " + nom + " » ne peut pas être ouvert" +
                          (cause ? " (" + TexteCause(cause) + ")" : std::string()) + ".");
  }
  LecteurResultats lecteur(f.get(), nom);
  return Analyser(lecteur, nom);
}

ResultatsExperience ResultatsExperience::Analyser(std::string_view contenu, const std::string& nom) {
  LecteurResultats lecteur(contenu, nom);
  return Analyser(lecteur, nom);
}

ResultatsExperience ResultatsExperience::Analyser(LecteurResultats& lecteur, const std::string& nom) {
  Enregistrement entete;
  if (!lecteur.Prochain(entete))
    throw ErreurResultats("Le fichier « " + nom + " » est vide : ce n'est pas un fichier de résultats d'expérience.");

  // The columns, found by their names.
  std::map<std::string, size_t> colonnes;
  for (size_t k = 0; k < entete.Champs.size(); ++k)
    if (!colonnes.emplace(entete.Champs[k], k).second)
      Refuser(nom, entete.Ligne, "la colonne « " + entete.Champs[k] + " » figure deux fois");
  auto colonne = [&](const char* n) {
    const auto t = colonnes.find(n);
    if (t == colonnes.end())
      Refuser(nom, entete.Ligne, std::string("il manque la colonne « ") + n +
                                     " » : ce n'est pas un fichier de résultats d'expérience");
    return t->second;
  };
  const size_t cCles = colonne("cles"), cOrdre = colonne("ordre"), cGraine = colonne("graine");
  const size_t cStatut = colonne("statut");
  const size_t cServeurs = colonne("serveurs"), cChargement = colonne("chargement"), cMulticast = colonne("multicast");
  const size_t cAlgoA = colonne("algo_a"), cAlgoB = colonne("algo_b");
  ResultatsExperience r;
  r.avecConvergence_ = colonnes.count("conv_transformations") > 0;
  const size_t cConv = r.avecConvergence_ ? colonne("conv_transformations") : 0;

  std::map<std::pair<int, int>, Case> cases;  // (order, key count)
  std::map<std::tuple<int, int, uint32_t>, int> vues;  // cell -> its line
  std::set<int> valeursCles;
  std::set<uint32_t> graines;
  std::set<int> ordres;

  for (Enregistrement e; lecteur.Prochain(e);) {
    const int l = e.Ligne;
    // A last line with too few fields and no line end is a file cut short
    // while it was written: the cells before it are shown, the file said
    // to be cut.
    if (lecteur.SansFinDeLigne() && r.nbCellules_ > 0 && e.Champs.size() < entete.Champs.size()) {
      r.coupe_ = true;
      break;
    }
    if (e.Champs.size() != entete.Champs.size())
      Refuser(nom, l, std::to_string(e.Champs.size()) + " champs au lieu de " + std::to_string(entete.Champs.size()));
    const auto& c = e.Champs;

    const std::optional<long long> cles = Entier(c[cCles]);
    if (!cles || *cles < 1 || *cles > std::numeric_limits<int>::max())
      Refuser(nom, l, "nombre de clés « " + c[cCles] + " » incorrect");
    const auto o = std::find_if(std::begin(NomsOrdresCsv), std::end(NomsOrdresCsv),
                                [&](const char* n) { return c[cOrdre] == n; });
    if (o == std::end(NomsOrdresCsv))
      Refuser(nom, l, "ordre « " + c[cOrdre] + " » inconnu (aleatoires, croissant ou decroissant)");
    const int ordre = static_cast<int>(o - std::begin(NomsOrdresCsv));
    const std::optional<long long> graine = Entier(c[cGraine]);
    if (!graine || *graine < 0 || *graine > std::numeric_limits<uint32_t>::max())
      Refuser(nom, l, "graine « " + c[cGraine] + " » incorrecte");
    if (c[cStatut].empty()) Refuser(nom, l, "statut vide");
    const int n = static_cast<int>(*cles);
    const uint32_t s = static_cast<uint32_t>(*graine);
    const auto [deja, nouvelle] = vues.emplace(std::make_tuple(n, ordre, s), l);
    if (!nouvelle)
      Refuser(nom, l, "la cellule de " + std::to_string(n) + " clés, ordre " + NomsOrdresCsv[ordre] + ", graine " +
                          std::to_string(s) + " figure déjà à la ligne " + std::to_string(deja->second));
    const bool ok = c[cStatut] == "ok";

    Case& cs = cases[{ordre, n}];
    ++cs.Cellules;
    ++r.nbCellules_;
    valeursCles.insert(n);
    graines.insert(s);
    ordres.insert(ordre);
    if (!ok) {
      ++cs.Arretees;
      ++r.nbArretees_;
      auto a = std::find_if(r.arrets_.begin(), r.arrets_.end(), [&](const Arret& x) { return x.Statut == c[cStatut]; });
      if (a == r.arrets_.end()) a = r.arrets_.insert(r.arrets_.end(), Arret{c[cStatut], {}});
      a->Cellules.push_back({n, ordre, s, l});
    }

    // The measures: an empty column is a step that did not complete, which
    // only a stopped cell may have.
    auto mesure = [&](Mesure m, size_t col, bool entier, bool parMille) {
      const std::string& t = c[col];
      if (t.empty()) {
        if (ok) Refuser(nom, l, "colonne « " + entete.Champs[col] + " » vide dans une cellule aboutie");
        return;
      }
      std::optional<double> v;
      if (entier) {
        if (const std::optional<long long> i = Entier(t); i && *i >= 0) v = static_cast<double>(*i);
      } else {
        v = Reel(t);
      }
      if (!v) Refuser(nom, l, "colonne « " + entete.Champs[col] + " » : « " + t + " » n'est pas un nombre");
      cs.Sommes[static_cast<size_t>(m)].Ajouter(parMille ? *v * 1000 / n : *v);
    };
    mesure(Mesure::Chargement, cChargement, false, false);
    mesure(Mesure::Serveurs, cServeurs, true, false);
    mesure(Mesure::MulticastsParMille, cMulticast, true, true);
    mesure(Mesure::AlgoAParMille, cAlgoA, true, true);
    mesure(Mesure::AlgoBParMille, cAlgoB, true, true);
    if (r.avecConvergence_) mesure(Mesure::ConvTransformations, cConv, true, false);
  }

  for (const auto& [cle, cs] : cases) {
    const auto [ordre, n] = cle;
    if (r.series_.empty() || r.series_.back().Ordre != ordre) r.series_.push_back({ordre, {}});
    PointResultats p;
    p.Cles = n;
    p.Cellules = cs.Cellules;
    p.Arretees = cs.Arretees;
    bool valeur = false;
    for (size_t m = 0; m < NbMesures; ++m) {
      p.Mesures[m] = cs.Sommes[m].Resumer();
      valeur = valeur || p.Mesures[m].N > 0;
    }
    if (valeur) r.series_.back().Points.push_back(p);
  }
  std::erase_if(r.series_, [](const SerieOrdre& s) { return s.Points.empty(); });
  r.nbValeursCles_ = static_cast<int>(valeursCles.size());
  r.nbGraines_ = static_cast<int>(graines.size());
  r.nbOrdres_ = static_cast<int>(ordres.size());
  return r;
}

}  // namespace balsorine
