// SPDX-License-Identifier: GPL-3.0-or-later
// balsorine-cli etude: a study (runs/etude.h) from the command line, its
// rows as CSV (docs/etude_csv.md) on standard output or in --sortie,
// written as the experiment writes its file: beside the target, renamed
// over it at the end.
#pragma once

#include <string>
#include <vector>

#include "runs/etude.h"

namespace balsorine::console {

// The help of "balsorine-cli etude".
const char* AideEtude();

// The words after "etude"; returns the exit status.
int LancerEtudeConsole(const std::vector<std::string>& args);

// The CSV's header line and one row, each with its line end.
std::string EnteteEtude();
std::string LigneEtude(const TOptionsEtude& o, const TLigneEtude& l);

}  // namespace balsorine::console
