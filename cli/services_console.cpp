// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/services_console.h"

namespace balsorine {

// Passes InstallerServices a function-local static, so the pointer stays valid after return.
void InstallerServicesConsole() {
  static ServicesConsole services;
  InstallerServices(&services);
}

}  // namespace balsorine
