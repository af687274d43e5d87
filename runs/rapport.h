// SPDX-License-Identifier: GPL-3.0-or-later
// The clients and servers report "Cl_serv.pas": a header made from the
// current settings, then the last run's listing from its line "Les clients"
// to the end of its result file.
#pragma once

namespace balsorine {

void RapportClientsServeurs();

}  // namespace balsorine
