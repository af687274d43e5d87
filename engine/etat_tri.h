// SPDX-License-Identifier: GPL-3.0-or-later
// The external sort's record and its limits. The sort owns the record's
// meaning; Etat holds it (Etat.Tri), so that a fresh start of the engine is
// also a fresh start of the sort.
#pragma once

#include <string>

#include "engine/fichier_texte.h"
#include "engine/types.h"

namespace balsorine {

constexpr int TailleMonotonie = 800;  // most lines per run
constexpr int MaxMonotonies = 5;      // run files a sort can merge

// It keeps its values after a sort until the next one resets and
// overwrites it.
struct TEtatTri {
  int NbMonotonies = 0;                            // run files written by the current sort
  Tab1<std::string, TailleMonotonie> Monotonie{};  // sort lines of the current run
  Tab1<std::string, MaxMonotonies> Tetes{};        // current line of each run, or FinMonotonie
  Tab1<TFichierLecture, MaxMonotonies> Fichiers;   // run files open for the merge
};

}  // namespace balsorine
