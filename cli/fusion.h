// SPDX-License-Identifier: GPL-3.0-or-later
// balsorine-cli fusionner: the slices of one experiment grid (each written
// by experience --tranche K/N) merged back into the CSV that one process
// writes for the whole grid, byte for byte. Slices of another grid, and a
// cell missing, given twice or out of its slice, are refused.
#pragma once

#include <string>
#include <vector>

namespace balsorine::console {

// The arguments after "fusionner"; returns the exit status (0 merged, 1
// refused, 2 input/output error naming the file).
int LancerFusion(const std::vector<std::string>& args);

}  // namespace balsorine::console
