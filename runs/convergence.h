// SPDX-License-Identifier: GPL-3.0-or-later
// The convergence run: a fifth client with the initial image addresses every
// key of the data file; each correction of its image writes one convergence
// line to "d_notes.pas".
#pragma once

namespace balsorine {

void Convergence();

}  // namespace balsorine
