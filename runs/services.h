// What the runs call on the user interface while they work: the progress of
// the key generation, the sort dialog, and the enabling of the follow-up
// commands. The main window implements it; the console front end, the tests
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
  // Only when the keys are to be inserted in order: on return
  // "d_fdon1.pas" holds the same lines, sorted.
  virtual void AfficherTri() = 0;
  virtual void ActiverApresExecution() = 0;
  virtual void ActiverApresConvergence() = 0;
};

// The services the runs call (Etat.Services); must be set before a run, and
// again after ReinitialiserEtat.
void InstallerServices(ServicesFenetre* services);
ServicesFenetre& Services();

}  // namespace balsorine
