#include "cli/services_console.h"

namespace balsorine {

void InstallerServicesConsole() {
  static ServicesConsole services;
  InstallerServices(&services);
}

}  // namespace balsorine
