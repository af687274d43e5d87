// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/services.h"

#include <stdexcept>

#include "engine/etat.h"

namespace balsorine {

// Stores the services in Etat for the runs; Services throws logic_error rather than dereference a
// null pointer.
void InstallerServices(ServicesFenetre* services) { Etat.Services = services; }

ServicesFenetre& Services() {
  if (!Etat.Services) throw std::logic_error("services de la fenêtre non installés");
  return *Etat.Services;
}

}  // namespace balsorine
