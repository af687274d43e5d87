// SPDX-License-Identifier: GPL-3.0-or-later
#include "modeles/controleur_runs.h"

namespace balsorine {

void ControleurRuns::DebutExecution(bool trace) {
  arrete_ = false;
  boutons_.Trace = trace;
  // Verifier and Convergence keep the values of the previous run until this one completes or
  // stops.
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
  // Read before the reset, so that however many tabs were shown during the run, they give one true
  // and the next run starts with nothing pending.
  const bool charger = ongletDiffere_;
  ongletDiffere_ = false;
  return charger;
}

void ControleurRuns::Arreter() {
  arrete_ = true;
  // enCours_ stays as it is: the run counts as under way until FinirRun.
  boutons_ = BoutonsSuivants{};
}

void ControleurRuns::Recommencer() {
  arrete_ = false;
  boutons_ = BoutonsSuivants{};
}

bool ControleurRuns::OngletMontre() {
  if (!enCours_) return true;
  ongletDiffere_ = true;
  return false;
}

}  // namespace balsorine
