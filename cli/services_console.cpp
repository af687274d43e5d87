#include "cli/services_console.h"

#include "tri/tri.h"

namespace balsorine {

void ServicesConsole::AfficherTri() { TrierFichier(); }

void InstallerServicesConsole() {
  static ServicesConsole services;
  InstallerServices(&services);
}

}  // namespace balsorine
