#include "cli/fusion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli/actions.h"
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
même grille ; chaque cellule doit y figurer une fois et une seule.

Options :
  --sortie FICHIER  le CSV (par défaut la sortie standard) ; remplacé
                    seulement quand la fusion a réussi
  -h, --aide        cette aide

Statut de sortie : 0 fait ; 1 tranches refusées (grilles différentes, cellule
manquante ou répétée, fichier qui n'est pas une tranche) ; 2 erreur
d'entrée-sortie (le message nomme le fichier).
)";

constexpr std::string_view Debut = "# balsorine-cli experience --tranche ";

std::string G(const std::string& t) { return "« " + t + " »"; }

int Refuser(const std::string& m) {
  std::fprintf(stderr, "%s\n", m.c_str());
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

bool LirePosition(const std::string& t, size_t& p) {
  if (t.empty() || t.size() > 9 || (t.size() > 1 && t[0] == '0')) return false;
  p = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    p = p * 10 + size_t(c - '0');
  }
  return true;
}

std::string TexteCellule(size_t p, const Cellule& c) {
  return "n° " + std::to_string(p) + " (" + std::to_string(c.Reglages.NbClesGenerees) + " clés, " +
         NomsOrdres[c.Reglages.OrdreInsertion] + ", graine " + std::to_string(c.Graine) + ")";
}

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
      cible = v;
    } else if (options && !a.empty() && a[0] == '-') {
      return Refuser("Option inconnue " + G(a) + " (balsorine-cli fusionner --aide ; un nom de fichier qui commence par un tiret se donne après --).");
    } else {
      fichiers.push_back(a);
    }
  }
  if (fichiers.empty()) return Refuser("Aucune tranche à fusionner : donnez les fichiers des tranches (balsorine-cli fusionner --aide).");

  Experience grille;
  std::string description, premier;
  std::vector<Cellule> cellules;
  std::vector<std::optional<std::string>> lignes;
  std::vector<size_t> source;  // the slice each row came from
  std::optional<size_t> nombre;  // N, when every slice has the same
  bool memeNombre = true;

  for (size_t f = 0; f < fichiers.size(); ++f) {
    const std::string& nom = fichiers[f];
    errno = 0;
    std::ifstream in(nom, std::ios::binary);
    std::ostringstream o;
    std::error_code ec;
    if (in && fs::is_directory(nom, ec)) errno = EISDIR, in.setstate(std::ios::failbit);
    if (in) o << in.rdbuf();
    if (!in || in.bad()) {
      const int e = errno;
      std::fprintf(stderr, "Erreur d'entrée-sortie : impossible de lire le fichier « %s »%s.\n", nom.c_str(),
                   e ? (" (" + TexteCause(e) + ")").c_str() : "");
      return ErreurEntreeSortie;
    }
    const std::string t = o.str();

    // First line: the slice and its grid.
    const size_t fin1 = t.find('\n');
    if (fin1 == std::string::npos || t.compare(0, Debut.size(), Debut) != 0)
      return Refuser(G(nom) + " n'est pas une tranche d'expérience : sa première ligne doit commencer par " +
                     G(std::string(Debut) + "K/N") + " (écrite par balsorine-cli experience --tranche).");
    const std::string premiere = t.substr(Debut.size(), fin1 - Debut.size());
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
    } else if (d != description) {
      return Refuser("Les tranches " + G(premier) + " et " + G(nom) + " ne viennent pas de la même grille (" + G(description) +
                     " et " + G(d) + ").");
    }
    if (nombre && *nombre != tr.Nombre) memeNombre = false;

    // Second line: the grid's header after the position column.
    const std::string entete = "position," + EnteteCsv(grille);
    if (t.compare(fin1 + 1, entete.size(), entete) != 0)
      return Refuser(G(nom) + " : la deuxième ligne n'est pas l'en-tête attendu " + G(entete.substr(0, entete.size() - 1)) + ".");
    const size_t colonnes = size_t(std::count(entete.begin(), entete.end(), ',')) + 1;

    size_t d0 = fin1 + 1 + entete.size(), ligne = 3;
    std::vector<std::string> champs;
    while (d0 < t.size()) {
      const size_t debut = d0, numero = ligne;
      const std::string ici = G(nom) + ", ligne " + std::to_string(numero);
      if (!LireEnregistrement(t, d0, champs, ligne))
        return Refuser(ici + " : ligne coupée (le fichier est incomplet).");
      size_t p = 0;
      if (champs.size() != colonnes)
        return Refuser(ici + " : " + std::to_string(champs.size()) + " champs au lieu de " + std::to_string(colonnes) + ".");
      if (!LirePosition(champs[0], p) || p >= cellules.size())
        return Refuser(ici + " : position " + G(champs[0]) + " hors de la grille (0 à " + std::to_string(cellules.size() - 1) + ").");
      const Cellule& c = cellules[p];
      if (champs[1] != std::to_string(c.Reglages.NbClesGenerees) ||
          champs[2] != NomsOrdres[c.Reglages.OrdreInsertion] || champs[3] != std::to_string(c.Graine))
        return Refuser(ici + " : la ligne ne décrit pas la cellule " + TexteCellule(p, c) + " de la grille.");
      if (p % tr.Nombre != tr.Numero - 1)
        return Refuser(ici + " : la cellule " + TexteCellule(p, c) + " n'appartient pas à la tranche " +
                       std::to_string(tr.Numero) + "/" + std::to_string(tr.Nombre) + ".");
      if (lignes[p] && fichiers[source[p]] == nom)
        return Refuser("La tranche " + G(nom) + " est donnée deux fois : la cellule " + TexteCellule(p, c) + " y figure deux fois.");
      if (lignes[p])
        return Refuser("La cellule " + TexteCellule(p, c) + " figure deux fois : dans " + G(fichiers[source[p]]) + " et dans " +
                       G(nom) + ".");
      lignes[p] = t.substr(debut + champs[0].size() + 1, d0 - debut - champs[0].size() - 1);
      source[p] = f;
    }
  }

  size_t manquantes = 0, premiere = 0;
  for (size_t p = lignes.size(); p-- > 0;)
    if (!lignes[p]) ++manquantes, premiere = p;
  if (manquantes) {
    std::string m = "Il manque " + std::to_string(manquantes) + (manquantes > 1 ? " cellules" : " cellule") +
                    " de la grille, dont la cellule " + TexteCellule(premiere, cellules[premiere]);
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
  if (cible) {
    std::string erreur;
    if (!fichier.Valider(erreur)) {
      std::fprintf(stderr, "%s\n", erreur.c_str());
      return ErreurEntreeSortie;
    }
  } else if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "Erreur d'entrée-sortie : échec de l'écriture sur la sortie standard.\n");
    return ErreurEntreeSortie;
  }
  return Fait;
}

}  // namespace balsorine::console
