// SPDX-License-Identifier: GPL-3.0-or-later
// The experiment mode of balsorine-cli: a grid of independent simulations
// (key count x order x seed), run by --jobs worker processes, each cell in
// turn from a fresh state of the engine in a working folder of its own; one
// CSV row per cell, written in grid order so that the bytes do not depend on
// how many cells run at once.
//
// A slice (--tranche K/N) runs the cells whose position p in grid order
// (from 0) has p mod N = K - 1. Its file is the grid's CSV with two changes
// that let the slices be merged back into the bytes of the whole grid:
//   - a first line "# balsorine-cli experience --tranche K/N <grid>", where
//     <grid> is the canonical form of the grid's options (DescriptionGrille);
//   - a first column "position", p, on the header and on every row.
//
// With --etude the cells are studies (runs/etude.h): the grid is capacities
// x key counts x orders x clients x seeds, and each cell gives the rows of
// its study, the CSV of balsorine-cli etude with two columns after them
// (docs/experience_csv.md): cles, the study's key count, and statut.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "engine/etat.h"
#include "runs/etude.h"

namespace balsorine::console {

// Slice K of N, 1 <= K <= N.
struct Tranche {
  size_t Numero = 1;
  size_t Nombre = 1;
};

// The options that make the grid: what its canonical description
// (DescriptionGrille) holds.
struct OptionsGrille {
  bool Etude = false;  // cells that are studies, not execution runs
  std::vector<int> Cles{100};
  std::vector<int> Ordres{0};
  std::vector<uint32_t> Graines{1};
  bool Verifier = false;
  bool Convergence = false;  // the convergence step; of a study, its convergence row
  bool Arbres = false;
  bool Partition = false;
  bool Doubles = false;
  // Studies only.
  std::vector<int> Capacites{CapaciteCase};
  std::vector<int> Clients{NbClientsExecution};
  std::optional<int> Echantillon;  // none: each study's own, its key count / 100 rounded up
};

// The grid and how it is run.
struct Experience : OptionsGrille {
  int Jobs = 1;
  std::optional<std::filesystem::path> Sortie;  // none: standard output
  std::optional<std::filesystem::path> Garder;  // none: temporary folders, removed
  std::optional<Tranche> EnTranche;              // none: the whole grid, plain CSV
};

// One cell: the options of its execution run and its seed; of a study, its
// options.
struct Cellule {
  TReglages Reglages;
  uint32_t Graine = 0;
  TOptionsEtude Etude;
};

// How many cells the grid has (SIZE_MAX when the product overflows).
size_t NombreCellules(const OptionsGrille& g);

// The cells in grid order: key counts, then orders, then seeds; of a grid
// of studies: capacities, key counts, orders, clients, then seeds.
std::vector<Cellule> Grille(const Experience& x);

// The header line of the CSV (with its line end), its column count (the
// status included), and one field as the CSV writes it (quoted when it holds
// a comma, a quote or a line end).
std::string EnteteCsv(const Experience& x);
size_t NbColonnes(const Experience& x);
std::string ChampCsv(std::string_view s);

// Runs one cell in this process, in the given folder, and gives its CSV row
// (with its line end). The engine's state is left as at a fresh start.
std::string LigneCellule(const Experience& x, const Cellule& c, const std::filesystem::path& dossier);

// Runs one cell of either kind and gives its rows, each after prefixe (a
// slice's position) and with its line end: the execution run's row in the
// given folder, or the rows of the study (which takes no folder).
std::string LignesCellule(const Experience& x, const Cellule& c, const std::filesystem::path& dossier,
                          const std::string& prefixe);

// The row of a cell that gave none (its process died, or could not start),
// its status saying why.
std::string LigneEchec(const Experience& x, const Cellule& c, const std::string& statut);

// The cell as a message names it: "(100 clés, aleatoires, graine 1)".
std::string TexteCellule(const Experience& x, const Cellule& c);

// Whether a row of the CSV (its fields, from the first after the position)
// belongs to the cell: its key count, order, seed, and of a study its
// capacity and clients.
bool LigneDeLaCellule(const Experience& x, const Cellule& c, const std::vector<std::string>& champs);

// The folder name of a cell under --garder.
std::string NomCellule(const Cellule& c);

// "K/N" with 1 <= K <= N <= MaxCellules.
Refus LireTranche(std::string_view texte, Tranche& t);

// The refusal of a grid with a value given twice in one of its lists (the
// same cell would run twice, in one folder).
Refus ValeurRepetee(const Experience& x);

// The lists of a grid of studies as the command line gives them (nothing:
// the option not given): each checked, the default put where none is given.
struct TextesEtudes {
  std::optional<std::string> Capacites, Cles, Clients, Echantillon;
};
Refus LireGrilleEtudes(const TextesEtudes& t, OptionsGrille& grille);

// The options that make the grid, in one canonical text: the same grid gives
// the same text however its lists were written ("1,2,3" and "1-3" alike);
// the order of each list is the grid's order and is kept.
std::string DescriptionGrille(const Experience& x);
// Reads that text back into the grid's options.
Refus LireDescriptionGrille(std::string_view texte, OptionsGrille& grille);

// Where the temporary folders of the cells go: $TMPDIR when set, else a
// writable memory file system ($XDG_RUNTIME_DIR, /dev/shm), else /tmp.
std::filesystem::path DossierDesTemporaires();

// Runs the grid (or its slice) in worker processes; returns the exit
// status. (The grid itself: grille_experience.cpp.)
int LancerExperience(const Experience& x);

}  // namespace balsorine::console
