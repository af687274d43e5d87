// SPDX-License-Identifier: GPL-3.0-or-later
// The results of studies, read from the CSV that "balsorine-cli etude"
// writes (docs/etude_csv.md), or from a file that gathers the rows of many
// studies (several capacities, orders, client counts, seeds): the columns
// are found by their names, columns the reader does not know are left
// alone. The rows are grouped into curves, one per capacity (and per order
// and client count when the file has several), each point the mean, least
// and greatest value over the seeds at that number of keys inserted; and
// the charts are laid out here, axes and marks included, so that the window
// and the web page draw the same pictures.
//
// No widget here: the reading, the sums and the axes are tested without a
// display.
//
// The measures, at each row:
// - the load of the servers on the distinct keys stored (in percent);
// - the messages per key of the row's sample: blocks read and written for
//   its keys, divided by its key count;
// - the image corrections per thousand keys: calls to Algorithms A and B
//   since the start, times 1000, divided by the keys inserted (the same
//   measure as the experiment's corrections, which also count from the
//   start of the run);
// - the nodes of the inserting clients' images, mean and largest.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "modeles/resultats_experience.h"

namespace balsorine {

// The two kinds of results CSV, told apart by their header.
enum class SorteResultats { Experience, Etude };

// The kind of the file, from its first line; ErreurResultats when it
// cannot be opened, is empty, or is neither kind (the message names the
// file and the commands that write the two kinds).
SorteResultats SorteDuFichier(const std::filesystem::path& chemin);
SorteResultats SorteDuContenu(std::string_view contenu, const std::string& nom);

enum class MesureEtude {
  Chargement,   // chargement_cles_stockees
  Messages,     // (lectures + ecritures) / cles of the sample
  Lectures,     // lectures / cles of the sample
  Ecritures,    // ecritures / cles of the sample
  Corrections,  // (algo_a + algo_b) x 1000 / cles_inserees
  ImageMoyenne,
  ImageMax,
  Serveurs,
};
inline constexpr int NbMesuresEtude = 8;

struct PointEtude {
  long long Cles = 0;  // keys inserted
  std::array<Resume, NbMesuresEtude> Mesures{};
  const Resume& De(MesureEtude m) const { return Mesures[static_cast<size_t>(m)]; }
};

// The convergence row of a new client, summed over the seeds.
struct ConvergenceEtude {
  Resume Serveurs, Cles, DerniereCorrection, Corrections, Noeuds;
};

// The rows of the studies of one capacity, order and client count.
struct GroupeEtude {
  int Capacite = 0;
  int Ordre = 0;  // 0 aleatoires, 1 croissant, 2 decroissant
  int Clients = 0;
  // The studies' key count, from the column "cles" of a grid of studies
  // (0 in a single study's CSV, which has no such column).
  long long ClesEtude = 0;
  std::vector<uint32_t> Graines;  // increasing
  // "capacité 50", with ", croissant", ", 8 clients" and ", 100000 clés"
  // when the file has several orders, client counts or study key counts
  // (UTF-8).
  std::string Libelle;
  std::vector<PointEtude> Points;  // in increasing key count
  ConvergenceEtude Convergence;    // Convergence.Cles.N == 0: none
};

// An axis as drawn: logarithmic (base 10) or linear from Min; its marks at
// round values, the first at Min and the last at Max.
struct AxeEtude {
  std::string Titre;
  bool Log = false;
  double Min = 0, Max = 1;
  std::vector<double> Graduations;
};

struct PointCourbe {
  double X = 0, Y = 0;     // the mean
  double Min = 0, Max = 0;  // over the seeds
  int N = 0;                // seeds
  size_t Point = 0;         // index in the group's Points
};

struct CourbeEtude {
  size_t Groupe = 0;  // index in Groupes(): the colour of the curve
  MesureEtude Mesure = MesureEtude::Chargement;
  std::string Nom;     // in the legend (UTF-8)
  bool Tirets = false;  // dashed (the largest image)
  bool Bande = false;   // the band from the least to the greatest value
  // Named in the legend: the largest image's dashed curve is not (the
  // axis says what the dashes are), so that a curve per capacity stays one
  // line of the legend.
  bool EnLegende = true;
  // The points drawn: on a logarithmic axis, only those above zero.
  std::vector<PointCourbe> Points;
};

struct GraphiqueEtude {
  std::string Titre;
  std::string Nom;  // for the file names of its pictures: "chargement"...
  AxeEtude X, Y;
  std::vector<CourbeEtude> Courbes;
};

class ResultatsEtude {
 public:
  // Reads a file; ErreurResultats when it cannot be read or is malformed.
  static ResultatsEtude Lire(const std::filesystem::path& chemin);
  // The same on a content already read; nom names the file in the messages.
  static ResultatsEtude Analyser(std::string_view contenu, const std::string& nom);

  int NbLignes() const { return nbLignes_; }      // rows read, convergence rows included
  int NbEtudes() const { return nbEtudes_; }      // distinct capacity, order, clients, seed
  int NbCapacites() const { return nbCapacites_; }
  int NbGraines() const { return nbGraines_; }
  // Did the file end in the middle of a line? That line is left out.
  bool Coupe() const { return coupe_; }
  // The studies of a grid that stopped on their way (a row with an empty
  // phase and the stop in "statut"): "capacité 4, aleatoires, 4 clients,
  // graine 1, 10000 clés : <the stop>", in the file's order. Their rows
  // before the stop are drawn.
  const std::vector<std::string>& Arrets() const { return arrets_; }
  // In increasing capacity, then order, then client count.
  const std::vector<GroupeEtude>& Groupes() const { return groupes_; }
  // Load, messages per key, corrections per thousand keys, image size.
  const std::vector<GraphiqueEtude>& Graphiques() const { return graphiques_; }

 private:
  static ResultatsEtude Analyser(csv::Lecteur& lecteur, const std::string& nom);
  void Disposer();

  int nbLignes_ = 0, nbEtudes_ = 0, nbCapacites_ = 0, nbGraines_ = 0;
  bool coupe_ = false;
  std::vector<std::string> arrets_;
  std::vector<GroupeEtude> groupes_;
  std::vector<GraphiqueEtude> graphiques_;
};

}  // namespace balsorine
