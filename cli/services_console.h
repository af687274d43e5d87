// SPDX-License-Identifier: GPL-3.0-or-later
// The services of the runs for a front end without a window: no progress
// display, nothing to enable.
#pragma once

#include "runs/services.h"

namespace balsorine {

class ServicesConsole : public ServicesFenetre {
 public:
  void DebutProgression(int) override {}
  void AvancerProgression() override {}
  void FinProgression() override {}
  void DebutTri(int) override {}
  void AvancerTri() override {}
  void FinTri(bool) override {}
  void ActiverApresExecution() override {}
  void ActiverApresConvergence() override {}
};

// Installs one ServicesConsole for the process.
void InstallerServicesConsole();

}  // namespace balsorine
