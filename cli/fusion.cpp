// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/fusion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "cli/actions.h"
#include "cli/aide_actions.h"
#include "cli/empreinte.h"
#include "cli/experience.h"
#include "cli/sortie_csv.h"
#include "engine/erreurs.h"

namespace balsorine::console {

namespace fs = std::filesystem;

namespace {

constexpr const char* AideFusion = R"(Utilisation :
  balsorine-cli fusionner TRANCHE.csv [TRANCHE.csv...] [--sortie FICHIER]

Rassemble les tranches d'une expérience (balsorine-cli experience ...
--tranche K/N --sortie TRANCHE.csv) dans le CSV qu'écrit un seul processus
pour la grille entière : mêmes octets. Toutes les tranches doivent venir de la
même grille ; chaque cellule doit y figurer une fois et une seule. Les
tranches d'une grille d'études (experience --etude) se fusionnent de même,
les lignes de chaque étude à la suite (seule la colonne duree_ms change d'une
fois à l'autre) ; une tranche d'études ne se mêle pas à une tranche
d'exécutions.

Options :
  --sortie FICHIER  le CSV (par défaut, ou avec -, la sortie standard) ;
                    remplacé seulement quand la fusion a réussi
  -h, --aide, --help
                    cette aide
Une TRANCHE nommée - est lue sur l'entrée standard (une seule fois).

Exemple :
  balsorine-cli fusionner tranche1.csv tranche2.csv --sortie resultats.csv

Chaque tranche porte sur sa première ligne l'empreinte SHA-256 de ses lignes :
une ligne modifiée, ajoutée ou retirée est refusée. Les fins de ligne CR LF
(une tranche passée par un éditeur Windows) se lisent comme des LF.

Statut de sortie : 0 fait ; 1 tranches refusées (grilles différentes, cellule
manquante ou répétée, ligne modifiée, coupée ou trop longue, fichier qui n'est
pas une tranche) ; 2 erreur d'entrée-sortie (le message nomme le fichier).
)";

constexpr std::string_view Debut = "# balsorine-cli experience --tranche ";

std::string G(const std::string& t) { return "« " + t + " »"; }

int Refuser(const std::string& m) {
  // A field quoted from a slice may hold a NUL, a lone CR or another
  // control character.
  std::fprintf(stderr, "%s\n", TexteVisible(m).c_str());
  return Refuse;
}

// One CSV record from offset d: its fields (unquoted) and the offset after
// its line end. False when the text ends before the record's line end.
bool LireEnregistrement(const std::string& t, size_t& d, std::vector<std::string>& champs, size_t& lignes) {
  champs.assign(1, "");
  bool guillemets = false;
  for (size_t i = d; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\n') ++lignes;
    if (guillemets) {
      if (c != '"')
        champs.back() += c;
      else if (i + 1 < t.size() && t[i + 1] == '"')
        champs.back() += '"', ++i;
      else
        guillemets = false;
    } else if (c == '"') {
      guillemets = true;
    } else if (c == ',') {
      champs.emplace_back();
    } else if (c == '\n') {
      d = i + 1;
      return true;
    } else {
      champs.back() += c;
    }
  }
  return false;
}

// The longest first line a slice may have (the grid's lists, a million
// seeds at most) and the longest row (a cell's counts and its status).
constexpr size_t MaxPremiereLigne = 32u << 20;
constexpr size_t MaxLigne = 1u << 20;

// The lines of a file one at a time, their end taken away: LF, or CR LF (a
// slice that went through a Windows editor reads as it was written). A line
// longer than its bound is refused before it fills the memory.
class LecteurLignes {
 public:
  enum Issue { Ligne, Fin, Coupee, TropLongue, Erreur };
  explicit LecteurLignes(std::FILE* f) : f_(f) {}
  Issue Lire(std::string& l, size_t max) {
    l.clear();
    for (;;) {
      const int c = getc_unlocked(f_);
      if (c == EOF) return std::ferror(f_) ? Erreur : l.empty() ? Fin : Coupee;
      if (c == '\n') {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        ++numero_;
        return Ligne;
      }
      if (l.size() >= max) return TropLongue;
      l += static_cast<char>(c);
    }
  }
  // The number of the next line to read, from 1.
  size_t Numero() const { return numero_ + 1; }

 private:
  std::FILE* f_;
  size_t numero_ = 0;
};

bool LirePosition(const std::string& t, size_t& p) {
  if (t.empty() || t.size() > 9 || (t.size() > 1 && t[0] == '0')) return false;
  p = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    p = p * 10 + size_t(c - '0');
  }
  return true;
}

std::string Genre(const OptionsGrille& g) { return g.Etude ? "une tranche d'études (experience --etude)" : "une tranche d'exécutions"; }

}  // namespace

int LancerFusion(const std::vector<std::string>& args) {
  std::vector<std::string> fichiers;
  std::optional<std::string> cible;
  bool options = true;
  // The help wherever it is asked, before the files; "--" ends the options.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "-h" || a == "--aide" || a == "--help") {
      std::fputs(AideFusion, stdout);
      return Fait;
    }
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--sortie" || a.rfind("--sortie=", 0) == 0)) {
      std::string v;
      if (a == "--sortie") {
        if (i + 1 >= args.size()) return Refuser("L'option --sortie attend un nom de fichier.");
        v = args[++i];
      } else {
        v = a.substr(9);
      }
      if (v.empty()) return Refuser("L'option --sortie attend un nom de fichier.");
      if (v != "-") cible = v;  // "-": standard output
    } else if (options && a.size() > 1 && a[0] == '-') {
      const std::string nom = a.substr(0, a.find('='));
      if (std::optional<std::string> proche = OptionProche(nom, {"--sortie", "--aide", "--help"}))
        return Refuser(nom + " : vouliez-vous dire " + *proche + " ? (option inconnue ; balsorine-cli fusionner --aide)");
      return Refuser("Option inconnue " + G(a) + " (balsorine-cli fusionner --aide ; un nom de fichier qui commence par un tiret se donne après --).");
    } else {
      fichiers.push_back(a);
    }
  }
  if (std::count(fichiers.begin(), fichiers.end(), "-") > 1)
    return Refuser("L'entrée standard (-) ne se lit qu'une fois : donnez - pour une seule tranche.");
  if (fichiers.empty()) return Refuser("Aucune tranche à fusionner : donnez les fichiers des tranches (balsorine-cli fusionner --aide).");

  Experience grille;
  std::string description, premier;
  std::vector<Cellule> cellules;
  std::vector<std::optional<std::string>> lignes;
  std::vector<size_t> source;  // the slice each row came from
  auto texteCellule = [&](size_t p) { return "n° " + std::to_string(p) + " " + TexteCellule(grille, cellules[p]); };
  std::optional<size_t> nombre;  // N, when every slice has the same
  bool memeNombre = true;

  for (size_t f = 0; f < fichiers.size(); ++f) {
    const std::string& nom = fichiers[f];
    auto erreurLecture = [&](int e) {
      std::fprintf(stderr, "Erreur d'entrée-sortie : impossible de lire le fichier « %s »%s.\n", nom.c_str(),
                   e ? (" (" + TexteCause(e) + ")").c_str() : "");
      return ErreurEntreeSortie;
    };
    errno = 0;
    std::error_code ec;
    const bool entreeStandard = nom == "-";  // "-": one slice on standard input
    if (!entreeStandard && fs::is_directory(nom, ec)) return erreurLecture(EISDIR);
    int (*fermer)(std::FILE*) = std::fclose;
    if (entreeStandard) fermer = [](std::FILE*) { return 0; };  // standard input stays open
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(entreeStandard ? stdin : std::fopen(nom.c_str(), "rb"), fermer);
    if (!in) return erreurLecture(errno);
    LecteurLignes lecteur(in.get());
    std::string l;

    // First line: the slice, its grid and the digest of its rows.
    const auto pasUneTranche = [&] {
      return Refuser(G(nom) + " n'est pas une tranche d'expérience : sa première ligne doit commencer par " +
                     G(std::string(Debut) + "K/N") + " (écrite par balsorine-cli experience --tranche).");
    };
    errno = 0;
    const LecteurLignes::Issue i1 = lecteur.Lire(l, MaxPremiereLigne);
    if (i1 == LecteurLignes::Erreur) return erreurLecture(errno);
    if (i1 != LecteurLignes::Ligne || l.compare(0, Debut.size(), Debut) != 0) return pasUneTranche();
    std::string premiere = l.substr(Debut.size());
    const size_t marque = premiere.rfind(MarqueEmpreinte);
    if (marque == std::string::npos)
      return Refuser(G(nom) + " : la première ligne ne porte pas l'empreinte des lignes (" +
                     G(std::string(MarqueEmpreinte.substr(3)) + "…") +
                     ") ; la tranche vient d'une version antérieure ou a été modifiée : relancez-la.");
    const std::string attendue = premiere.substr(marque + MarqueEmpreinte.size());
    premiere.resize(marque);
    const size_t blanc = premiere.find(' ');
    Tranche tr;
    if (Refus r = LireTranche(premiere.substr(0, blanc), tr)) return Refuser(G(nom) + " : " + *r);
    Experience g;
    if (blanc == std::string::npos) return Refuser(G(nom) + " : la première ligne ne décrit pas la grille.");
    if (Refus r = LireDescriptionGrille(premiere.substr(blanc + 1), g))
      return Refuser(G(nom) + " : la première ligne ne décrit pas une grille valable (" + *r + ").");
    const std::string d = DescriptionGrille(g);
    if (f == 0) {
      grille = g;
      description = d;
      premier = nom;
      cellules = Grille(g);
      lignes.assign(cellules.size(), std::nullopt);
      source.assign(cellules.size(), 0);
      nombre = tr.Nombre;
    } else if (g.Etude != grille.Etude) {
      return Refuser("Les tranches " + G(premier) + " et " + G(nom) + " ne se fusionnent pas ensemble : " + G(premier) +
                     " est " + Genre(grille) + ", " + G(nom) + " " + Genre(g) + ".");
    } else if (d != description) {
      return Refuser("Les tranches " + G(premier) + " et " + G(nom) + " ne viennent pas de la même grille (" + G(description) +
                     " et " + G(d) + ").");
    }
    if (nombre && *nombre != tr.Nombre) memeNombre = false;

    // Second line: the grid's header after the position column.
    const std::string entete = "position," + EnteteCsv(grille);
    const std::string enteteSansFin = entete.substr(0, entete.size() - 1);
    errno = 0;
    const LecteurLignes::Issue i2 = lecteur.Lire(l, MaxLigne);
    if (i2 == LecteurLignes::Erreur) return erreurLecture(errno);
    if (i2 != LecteurLignes::Ligne || l != enteteSansFin)
      return Refuser(G(nom) + " : la deuxième ligne n'est pas l'en-tête attendu " + G(enteteSansFin) + ".");
    const size_t colonnes = size_t(std::count(entete.begin(), entete.end(), ',')) + 1;

    Empreinte empreinte;
    std::optional<size_t> precedente;  // the position of the slice's row before
    std::vector<std::string> champs;
    std::string enregistrement;
    for (;;) {
      const size_t numero = lecteur.Numero();
      const std::string ici = G(nom) + ", ligne " + std::to_string(numero);
      // One record: a line, and the next ones while a quoted field is open.
      enregistrement.clear();
      bool coupee = false, fin = false;
      for (size_t guillemets = 0;;) {
        errno = 0;
        const LecteurLignes::Issue i = lecteur.Lire(l, MaxLigne);
        if (i == LecteurLignes::Erreur) return erreurLecture(errno);
        if (i == LecteurLignes::TropLongue) return Refuser(ici + " : ligne trop longue (plus de " + std::to_string(MaxLigne) + " octets).");
        if (i == LecteurLignes::Fin) {
          fin = enregistrement.empty();
          coupee = !fin;
          break;
        }
        if (i == LecteurLignes::Coupee) {
          coupee = true;
          break;
        }
        if (!enregistrement.empty()) enregistrement += '\n';
        enregistrement += l;
        if (enregistrement.size() > MaxLigne)
          return Refuser(ici + " : ligne trop longue (plus de " + std::to_string(MaxLigne) + " octets).");
        guillemets += size_t(std::count(l.begin(), l.end(), '"'));
        if (guillemets % 2 == 0) break;
      }
      if (fin) break;
      if (coupee) return Refuser(ici + " : ligne coupée (le fichier est incomplet).");
      enregistrement += '\n';
      empreinte.Ajouter(enregistrement);
      size_t d0 = 0, compte = 0;
      LireEnregistrement(enregistrement, d0, champs, compte);
      size_t p = 0;
      if (champs.size() != colonnes)
        return Refuser(ici + " : " + std::to_string(champs.size()) + " champs au lieu de " + std::to_string(colonnes) + ".");
      if (!LirePosition(champs[0], p) || p >= cellules.size())
        return Refuser(ici + " : position " + G(champs[0]) + " hors de la grille (0 à " + std::to_string(cellules.size() - 1) + ").");
      const Cellule& c = cellules[p];
      if (!LigneDeLaCellule(grille, c, std::vector<std::string>(champs.begin() + 1, champs.end())))
        return Refuser(ici + " : la ligne ne décrit pas la cellule " + texteCellule(p) + " de la grille.");
      if (p % tr.Nombre != tr.Numero - 1)
        return Refuser(ici + " : la cellule " + texteCellule(p) + " n'appartient pas à la tranche " +
                       std::to_string(tr.Numero) + "/" + std::to_string(tr.Nombre) + ".");
      // A study gives several rows, one after the other.
      const bool suite = grille.Etude && precedente == p && source[p] == f;
      precedente = p;
      if (!suite && lignes[p] && fichiers[source[p]] == nom)
        return Refuser("La tranche " + G(nom) + " est donnée deux fois : la cellule " + texteCellule(p) + " y figure deux fois.");
      if (!suite && lignes[p])
        return Refuser("La cellule " + texteCellule(p) + " figure deux fois : dans " + G(fichiers[source[p]]) + " et dans " +
                       G(nom) + ".");
      if (!suite) lignes[p].emplace();
      *lignes[p] += enregistrement.substr(champs[0].size() + 1);
      source[p] = f;
    }
    if (empreinte.Hexadecimal() != attendue)
      return Refuser(G(nom) + " : ses lignes ne sont plus celles qu'a écrites l'expérience (leur empreinte diffère de "
                     "celle de la première ligne) : une ligne a été modifiée, ajoutée ou retirée.");
  }

  size_t manquantes = 0, premiere = 0;
  for (size_t p = lignes.size(); p-- > 0;)
    if (!lignes[p]) ++manquantes, premiere = p;
  if (manquantes) {
    std::string m = "Il manque " + std::to_string(manquantes) + (manquantes > 1 ? " cellules" : " cellule") +
                    " de la grille, dont la cellule " + texteCellule(premiere);
    if (memeNombre)
      m += ", de la tranche " + std::to_string(premiere % *nombre + 1) + "/" + std::to_string(*nombre);
    return Refuser(m + ".");
  }

  SortieCsv fichier;
  std::FILE* sortie = stdout;
  if (cible) {
    std::string erreur;
    if (!fichier.Ouvrir(*cible, erreur)) {
      std::fprintf(stderr, "%s\n", erreur.c_str());
      return ErreurEntreeSortie;
    }
    sortie = fichier.Flux();
  }
  std::fputs(EnteteCsv(grille).c_str(), sortie);
  for (const auto& l : lignes) std::fwrite(l->data(), 1, l->size(), sortie);
  return TerminerResultats(fichier, cible.has_value()) ? Fait : ErreurEntreeSortie;
}

}  // namespace balsorine::console
