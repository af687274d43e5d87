#include "modeles/controleur_runs.h"

namespace balsorine {

void ControleurRuns::DebutExecution(bool trace) {
  boutons_.Trace = trace;
  boutons_.Requete = false;
}

void ControleurRuns::ApresExecution(bool trace) {
  boutons_.Verifier = boutons_.Convergence = boutons_.Requete = true;
  if (trace) boutons_.Trace = true;
}

void ControleurRuns::ApresConvergence(bool trace) {
  // "Convergence" keeps its state: a convergence follows an execution.
  boutons_.Verifier = boutons_.Requete = true;
  if (trace) boutons_.Trace = true;
}

bool ControleurRuns::FinirRun() {
  enCours_ = false;
  const bool charger = ongletDiffere_;
  ongletDiffere_ = false;
  return charger;
}

bool ControleurRuns::OngletMontre() {
  if (!Occupe()) return true;
  // After a fatal stop the tab is never loaded.
  ongletDiffere_ = enCours_;
  return false;
}

}  // namespace balsorine
