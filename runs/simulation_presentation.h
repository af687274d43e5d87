// SPDX-License-Identifier: GPL-3.0-or-later
// A small simulation for the picture of the presentation: keys drawn on a
// fixed seed are inserted through four clients, in a folder of its own,
// until the file has a given number of servers. The engine runs as in an
// execution run; it is given back a fresh state afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/types.h"

namespace balsorine {

struct EtatPresente {
  std::array<TArbre, 4> Clients;  // images of clients 1..4
  std::vector<TBloc> Serveurs;    // servers 0..n-1
  int NbClesInserees = 0;         // data lines inserted to reach that state
};

inline constexpr uint32_t GrainePresentation = 2021;
inline constexpr int ServeursPresentation = 9;

// Runs the engine on the seed until the file holds nbServeurs servers.
// Nothing when the engine failed. The engine's state, working folder
// included, is that of a fresh start afterwards, and the folder of the
// simulation is gone.
std::optional<EtatPresente> SimulerPresentation(uint32_t graine = GrainePresentation,
                                                int nbServeurs = ServeursPresentation);

}  // namespace balsorine
