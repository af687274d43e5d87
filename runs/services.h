// SPDX-License-Identifier: GPL-3.0-or-later
// What the runs call on the user interface while they work: the progress of
// the key generation and of the sort (the sort dialog), and the enabling of
// the follow-up commands. The main window implements it; the console front end, the tests
// and the benchmarks install a window-less version. None of these calls
// changes the engine's state.
#pragma once

namespace balsorine {

class ServicesFenetre {
 public:
  virtual ~ServicesFenetre() = default;
  // Before the first generated key; n is the key count.
  virtual void DebutProgression(int n) = 0;
  // After each generated key's line is written.
  virtual void AvancerProgression() = 0;
  // After the last key, and also when the generation fails part-way.
  virtual void FinProgression() = 0;
  // The sort of "d_fdon1.pas", made by the execution run only when the
  // keys are to be inserted in order, before any is: DebutTri before it (n
  // is the key count), AvancerTri after each merged line, FinTri after it.
  // FinTri(true) returns when the user has closed the sort dialog;
  // FinTri(false) comes instead when the sort fails, and the run then stops
  // with the sort's error.
  virtual void DebutTri(int n) = 0;
  virtual void AvancerTri() = 0;
  virtual void FinTri(bool fait) = 0;
  virtual void ActiverApresExecution() = 0;
  virtual void ActiverApresConvergence() = 0;
};

// The services the runs call (Etat.Services); must be set before a run, and
// again after ReinitialiserEtat.
void InstallerServices(ServicesFenetre* services);
ServicesFenetre& Services();

}  // namespace balsorine
