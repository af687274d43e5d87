// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions of the main window about its runs, without a widget: which
// follow-up buttons are enabled, whether a handler may start a run, and a
// tab shown during a run, loaded once the run has returned.
//
// Invariants: one run at a time; after a fatal stop only "&Exécuter" (which
// starts the engine anew) and the tabs that show files are offered, until an
// execution run starts; the follow-up buttons are only ever enabled by a run
// that completed, and only "&Exécuter" takes away the range query (a new
// file is coming) and sets "&Trace complète" to the trace switch it reads.
#pragma once

namespace balsorine {

// The follow-up buttons: "&Vérifier", "&Trace complète", "Convergence",
// "Requête à intervalle".
struct BoutonsSuivants {
  bool Verifier = false, Trace = false, Convergence = false, Requete = false;
  bool operator==(const BoutonsSuivants&) const = default;
};

class ControleurRuns {
 public:
  const BoutonsSuivants& Boutons() const { return boutons_; }
  // "&Exécuter" is starting a run with this trace switch; it ends the
  // stopped state of a fatal stop.
  void DebutExecution(bool trace);
  // The execution run (the convergence run) has built its file; trace is
  // the switch of the last execution.
  void ApresExecution(bool trace);
  void ApresConvergence(bool trace);

  // Is a run under way?
  bool Occupe() const { return enCours_; }
  bool EnCours() const { return enCours_; }
  // Has a fatal stop left the engine's state unusable (until the next
  // execution run)?
  bool Arrete() const { return arrete_; }
  void CommencerRun() { enCours_ = true; }
  // The run has returned; true when a tab shown meanwhile is to be loaded.
  bool FinirRun();
  // A fatal stop: every follow-up button is taken away; the tabs still
  // show the files as the run left them.
  void Arreter();
  // Another working folder: the buttons of a start, no stop.
  void Recommencer();
  // A tab that loads a file is shown: true when it may load now; during a
  // run it is loaded once the run has returned.
  bool OngletMontre();

 private:
  BoutonsSuivants boutons_;
  bool enCours_ = false;
  bool arrete_ = false;
  bool ongletDiffere_ = false;
};

}  // namespace balsorine
