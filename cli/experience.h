// The experiment mode of balsorine-cli: a grid of independent simulations
// (key count x order x seed), each cell in a child process of its own with
// its own working folder, one CSV row per cell, written in grid order so that
// the bytes do not depend on how many cells run at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"

namespace balsorine::console {

struct Experience {
  std::vector<int> Cles{100};
  std::vector<int> Ordres{0};
  std::vector<uint32_t> Graines{1};
  bool Verifier = false;
  bool Convergence = false;
  bool Arbres = false;
  bool Partition = false;
  bool Doubles = false;
  int Jobs = 1;
  std::optional<std::filesystem::path> Sortie;  // none: standard output
  std::optional<std::filesystem::path> Garder;  // none: temporary folders, removed
};

struct Cellule {
  int Cles = 0;
  int Ordre = 0;
  uint32_t Graine = 0;
};

// The cells in grid order: key counts, then orders, then seeds.
std::vector<Cellule> Grille(const Experience& x);

// The header line of the CSV (with its line end).
std::string EnteteCsv(const Experience& x);

// Runs one cell in this process, in the given folder, and gives its CSV row
// (with its line end). The engine's state is left as at a fresh start.
std::string LigneCellule(const Experience& x, const Cellule& c, const std::filesystem::path& dossier);

// The folder name of a cell under --garder.
std::string NomCellule(const Cellule& c);

// Runs the whole grid; returns the exit status.
int LancerExperience(const Experience& x);

}  // namespace balsorine::console
