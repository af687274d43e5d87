// SPDX-License-Identifier: GPL-3.0-or-later
// The small pictures of the window's buttons, drawn by the program, each
// with an enabled and a disabled look; and the window's own icon.
#pragma once

#include <QIcon>

namespace balsorine {

enum class Pictogramme { Executer, Verifier, TraceComplete, Convergence, RequeteIntervalle, Aide, Quitter, Programme };

QIcon Icone(Pictogramme p);

}  // namespace balsorine
