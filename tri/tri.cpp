// SPDX-License-Identifier: GPL-3.0-or-later
#include "tri/tri.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/noms_fichiers.h"
#include "tri/lignes_tri.h"

namespace balsorine {

namespace {

// Bounds of the merge's search: "_" sorts below every letter, "|" above.
// Generated lines are plain ASCII, so comparing the program's text compares
// the bytes of the file.
constexpr std::string_view BorneBasseTri = "_";
constexpr std::string_view BorneHauteTri = "|";

bool Croissant() { return Etat.Reglages.OrdreInsertion == InsertionsCroissantes; }

// Runs the merge steps work on: none when the count is out of 1..5.
int NbTetes() {
  const int n = Etat.Tri.NbMonotonies;
  return n >= 1 && n <= MaxMonotonies ? n : 0;
}

// A line of the run in the sort: its first 8 bytes as a number
// (PrefixeLigne) and its place in the run table. Two lines whose prefixes
// differ are ordered by them; only lines with the same first 8 bytes are
// compared whole.
struct TEntreeTri {
  uint64_t prefixe;
  int indice;
};

// The order of entries 1..n of the run table, sorted by whole lines byte by
// byte (a proper prefix first), ascending or descending, equal lines in
// their order: the order of an exchange sort that never exchanges equal
// lines, which is a stable sort. The lines stay where they are; the run
// file is written in this order.
std::vector<TEntreeTri> TrierMonotonie(int n) {
  auto& t = Etat.Tri.Monotonie;
  std::vector<TEntreeTri> entrees(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) entrees[static_cast<size_t>(k - 1)] = {PrefixeLigne(t[k]), k};
  auto avant = [&](const TEntreeTri& a, const TEntreeTri& b) {
    if (a.prefixe != b.prefixe) return a.prefixe < b.prefixe;
    return t[a.indice] < t[b.indice];
  };
  if (Croissant()) {
    std::stable_sort(entrees.begin(), entrees.end(), avant);
  } else {
    std::stable_sort(entrees.begin(), entrees.end(),
                     [&avant](const TEntreeTri& a, const TEntreeTri& b) { return avant(b, a); });
  }
  return entrees;
}

// Writes the entries of the run table to run file k, in the given order.
// ASCII entries are their own Windows-1252 bytes.
void EcrireMonotonie(int k, const std::vector<TEntreeTri>& ordre, bool ascii) {
  TFichierEcriture f;
  f.Creer(CheminMonotonie(k));
  const auto& t = Etat.Tri.Monotonie;
  for (const TEntreeTri& e : ordre) {
    if (ascii) {
      f.LigneOctets(t[e.indice]);
    } else {
      f.Ligne(t[e.indice]);
    }
  }
  f.Fermer();
}

// A sort line "key blank client" cut into its key and client parts. The
// client part is the text before the data line's first blank and holds no
// blank, so the blank put before it is the sort line's last one: cutting
// there gives back the data line exactly, even for a key part with blanks.
// For the lines of a generated file (one blank) it is also the first blank.
void DecouperLigneDeTri(std::string_view ligneDeTri, std::string_view& cle, std::string_view& client) {
  const size_t p = ligneDeTri.rfind(' ');
  cle = ligneDeTri.substr(0, p);
  client = p == std::string_view::npos ? std::string_view() : ligneDeTri.substr(p + 1);
}

// A run's head is the end mark: the run has no line left.
bool Epuisee(const std::string& tete) { return tete.size() == 1 && tete[0] == FinMonotonie[0]; }

// The run whose head is the smallest one below "|" (ascending) or the
// largest one above "_" (descending), exhausted heads left out; strict
// comparisons, so among equal heads the lowest run number. 0 when there is
// none. Heads are compared by their first 8 bytes as numbers
// (PrefixeLigne), and whole only when those are equal.
template <bool Croissant>
int ChoisirTete() {
  std::string_view meilleure = Croissant ? BorneHauteTri : BorneBasseTri;
  uint64_t prefixe = PrefixeLigne(meilleure);
  int indice = 0;
  for (int i = 1; i <= NbTetes(); ++i) {
    const std::string& t = Etat.Tri.Tetes[i];
    if (Epuisee(t)) continue;
    const uint64_t p = PrefixeLigne(t);
    const bool avant = p != prefixe ? (Croissant ? p < prefixe : prefixe < p)
                                    : (Croissant ? std::string_view(t) < meilleure : meilleure < std::string_view(t));
    if (avant) {
      meilleure = t;
      prefixe = p;
      indice = i;
    }
  }
  return indice;
}

}  // namespace

// The run files are written and read back under one spelling, "Fichier"
// and the digit: file names are case-sensitive here, so "fichier1" would be
// another file.
std::filesystem::path CheminMonotonie(int k) {
  const std::string nom = PrefixeMonotonie + std::to_string(k);
  return CheminDe(nom.c_str());
}

std::string LigneDeTri(std::string_view ligne) {
  const size_t p = ligne.find(' ');
  const std::string_view client = ligne.substr(0, p);
  const std::string_view cle = p == std::string_view::npos ? std::string_view() : ligne.substr(p + 1);
  std::string tri;
  tri.reserve(ligne.size() + 1);
  tri.append(cle).append(1, ' ').append(client);
  return tri;
}

std::string LigneDeDonnees(std::string_view ligneDeTri) {
  std::string_view cle, client;
  DecouperLigneDeTri(ligneDeTri, cle, client);
  std::string ligne;
  ligne.reserve(ligneDeTri.size() + 1);
  ligne.append(client).append(1, ' ').append(cle);
  return ligne;
}

void CreerMonotonies() {
  Etat.Tri.NbMonotonies = 0;
  // Read and checked whole before any run is written; at most
  // MaxLignesTri lines, so at most MaxMonotonies runs.
  const TLignesDeTri lignes = LireLignesDeTri();
  auto& t = Etat.Tri.Monotonie;
  for (size_t debut = 0; debut < lignes.Nombre(); debut += TailleMonotonie) {
    const size_t reste = lignes.Nombre() - debut;
    const int n = reste < static_cast<size_t>(TailleMonotonie) ? static_cast<int>(reste) : TailleMonotonie;
    for (int k = 1; k <= n; ++k) {
      const std::string_view l = lignes.Ligne(debut + static_cast<size_t>(k) - 1);
      // A short line fits in the string's own room: no allocation.
      if (lignes.ascii) {
        t[k].assign(l);
      } else {
        t[k].clear();
        DepuisCp1252(l, t[k]);
      }
    }
    const std::vector<TEntreeTri> ordre = TrierMonotonie(n);
    ++Etat.Tri.NbMonotonies;
    EcrireMonotonie(Etat.Tri.NbMonotonies, ordre, lignes.ascii);
  }
}

void OuvrirMonotonies() {
  for (int i = 1; i <= NbTetes(); ++i) Etat.Tri.Fichiers[i].Ouvrir(CheminMonotonie(i));
}

void FermerMonotonies() {
  for (int i = 1; i <= NbTetes(); ++i) Etat.Tri.Fichiers[i].Fermer();
}

void LireSuivant(int i) {
  TFichierLecture& f = Etat.Tri.Fichiers[i];
  std::string& tete = Etat.Tri.Tetes[i];
  // The head's room is used again: a short line is not allocated.
  if (f.Fin()) {
    tete.assign(FinMonotonie);
  } else {
    const std::string_view octets = f.LireLigneOctets();
    tete.clear();
    DepuisCp1252(octets, tete);
  }
}

int IndiceMin() { return ChoisirTete<true>(); }

int IndiceMax() { return ChoisirTete<false>(); }

bool ToutesEpuisees() {
  for (int i = 1; i <= NbTetes(); ++i) {
    if (!Epuisee(Etat.Tri.Tetes[i])) return false;
  }
  return true;
}

// The merge: the smallest (ascending) or largest (descending) head goes
// to the result, turned back into a data line, and its run moves on, until
// every run is exhausted. The heads in Etat.Tri.Tetes are left as the merge
// ends them, every one the end mark.
void FusionnerMonotonies(const ProgressionTri& avancer) {
  if (Etat.Tri.NbMonotonies < 0 || Etat.Tri.NbMonotonies > MaxMonotonies) {
    throw ErreurTri("Tri impossible : " + std::to_string(Etat.Tri.NbMonotonies) + " monotonies à fusionner, au plus " +
                    std::to_string(MaxMonotonies) + ".");
  }
  try {
    OuvrirMonotonies();
    TFichierEcriture resultat;
    resultat.Creer(CheminDe(NomResultatTri));
    for (int i = 1; i <= NbTetes(); ++i) LireSuivant(i);
    const bool croissant = Croissant();
    while (!ToutesEpuisees()) {
      const int k = croissant ? IndiceMin() : IndiceMax();
      if (k == 0) {
        throw ErreurTri("Tri impossible : une ligne des monotonies ne se range pas entre « _ » et « | ».");
      }
      // "key blank client" -> "client blank key", as LigneDeDonnees; an
      // ASCII head is its own Windows-1252 bytes.
      const std::string& tete = Etat.Tri.Tetes[k];
      std::string_view cle, client;
      DecouperLigneDeTri(tete, cle, client);
      if (LongueurAscii(tete.data(), tete.size()) == tete.size()) {
        resultat.LigneOctets(client, std::string_view(" ", 1), cle);
      } else {
        resultat.Ligne(client, ' ', cle);
      }
      LireSuivant(k);
      if (avancer) avancer();
    }
    resultat.Fermer();
    FermerMonotonies();
  } catch (...) {
    for (int i = 1; i <= MaxMonotonies; ++i) Etat.Tri.Fichiers[i].FermerSansErreur();
    throw;
  }
}

void RemplacerFichier() {
  namespace fs = std::filesystem;
  const fs::path donnees = CheminDe(NomDonnees);
  const fs::path resultat = CheminDe(NomResultatTri);
  std::error_code ec;
  // Without a merged file to put in its place the data file is kept.
  const fs::file_status etat = fs::status(resultat, ec);
  if (!fs::is_regular_file(etat)) {
    const int cause = fs::is_directory(etat) ? EISDIR : (ec ? ec.value() : ENOENT);
    throw ErreurES("renommage", NomResultatTri, cause);
  }
  const bool supprime = fs::remove(donnees, ec);
  if (ec || !supprime) throw ErreurES("suppression", NomDonnees, ec ? ec.value() : ENOENT);
  fs::rename(resultat, donnees, ec);
  if (ec) throw ErreurES("renommage", NomResultatTri, ec.value());
}

void TrierFichier(const ProgressionTri& avancer) {
  CreerMonotonies();
  FusionnerMonotonies(avancer);
  RemplacerFichier();
}

}  // namespace balsorine
