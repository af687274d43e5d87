// SPDX-License-Identifier: GPL-3.0-or-later
// The listing of every client image and every server block, written to the
// open trace file at the end of the execution, search and convergence runs.
#pragma once

namespace balsorine {

void ListerClientsServeurs();

}  // namespace balsorine
