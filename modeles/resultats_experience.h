// SPDX-License-Identifier: GPL-3.0-or-later
// The results of a grid of experiments, read from the CSV that
// "balsorine-cli experience" (and "fusionner") writes: one row per cell
// (key count x order x seed), then, for each order and each key count, the
// mean, least and greatest value over the seeds of each measure drawn by the
// window, and the cells that stopped, grouped by their stop.
//
// No widget here: the reading and the sums are tested without a display.
//
// Invariants after Lire or Analyser:
// - Series holds one series per order that has a value for some measure, in
//   the order aleatoires, croissant, decroissant; its points in increasing
//   key count, one per key count that has a value for some measure.
// - A measure of a cell enters the sums when its column is filled: a cell
//   whose execution went through but whose search or convergence stopped
//   still gives its execution measures (each step fills its columns only
//   when it completes). A cell whose statut is "ok" has every column filled.
// - Arrets lists each stop text once, in the order of its first row, with
//   its cells in file order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace balsorine {

// A CSV that cannot be read or is not the CSV of an experiment; the text,
// in French, names the file and, for a malformed content, the line.
class ErreurResultats : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Mesure {
  Chargement,           // load of the servers, in percent
  Serveurs,             // number of servers
  MulticastsParMille,   // multicasts per thousand keys
  AlgoAParMille,        // calls of Algorithm A per thousand keys
  AlgoBParMille,        // calls of Algorithm B per thousand keys
  ConvTransformations,  // transformations of the converging client
};
inline constexpr int NbMesures = 6;

// Mean, least and greatest value over N seeds (all 0 when N is 0).
struct Resume {
  int N = 0;
  double Moyenne = 0, Min = 0, Max = 0;
};

struct PointResultats {
  int Cles = 0;
  int Cellules = 0;  // rows of this key count and order
  int Arretees = 0;  // of which statut is not "ok"
  std::array<Resume, NbMesures> Mesures{};
  const Resume& De(Mesure m) const { return Mesures[static_cast<size_t>(m)]; }
};

struct SerieOrdre {
  int Ordre = 0;  // 0 aleatoires, 1 croissant, 2 decroissant
  std::vector<PointResultats> Points;
};

struct CelluleArretee {
  int Cles = 0;
  int Ordre = 0;
  uint32_t Graine = 0;
  int Ligne = 0;  // line of the file where its row starts
};

struct Arret {
  std::string Statut;  // UTF-8, as in the file
  std::vector<CelluleArretee> Cellules;
};

// The names of the orders in the file, and in the window's captions.
inline constexpr const char* NomsOrdresCsv[3] = {"aleatoires", "croissant", "decroissant"};
inline constexpr const char* LibellesOrdres[3] = {"aléatoires", "croissant", "décroissant"};

namespace csv {
class Lecteur;
}

class ResultatsExperience {
 public:
  // Reads a file; ErreurResultats when it cannot be read or is malformed.
  static ResultatsExperience Lire(const std::filesystem::path& chemin);
  // The same on a content already read; nom names the file in the messages.
  static ResultatsExperience Analyser(std::string_view contenu, const std::string& nom);

  // The grid ran a convergence (its conv_ columns are there).
  bool AvecConvergence() const { return avecConvergence_; }
  int NbCellules() const { return nbCellules_; }
  int NbArretees() const { return nbArretees_; }
  // Did the file end in the middle of a line (a grid stopped while it
  // wrote)? That line is left out.
  bool Coupe() const { return coupe_; }
  // Distinct key counts, orders and seeds of the rows.
  int NbValeursCles() const { return nbValeursCles_; }
  int NbOrdres() const { return nbOrdres_; }
  int NbGraines() const { return nbGraines_; }

  const std::vector<SerieOrdre>& Series() const { return series_; }
  const std::vector<Arret>& Arrets() const { return arrets_; }

 private:
  static ResultatsExperience Analyser(csv::Lecteur& lecteur, const std::string& nom);
  bool avecConvergence_ = false;
  int nbCellules_ = 0, nbArretees_ = 0, nbValeursCles_ = 0, nbOrdres_ = 0, nbGraines_ = 0;
  bool coupe_ = false;
  std::vector<SerieOrdre> series_;
  std::vector<Arret> arrets_;
};

}  // namespace balsorine
