// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions of the main window about its runs, without a window: the
// follow-up buttons after each run, one run at a time, a tab shown during a
// run loaded afterwards, only "&Exécuter" and the files after a fatal stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modeles/controleur_runs.h"

using namespace balsorine;

namespace {

enum class Pas { Execution, ExecutionTracee, FinExecution, FinExecutionTracee, Convergence, ConvergenceTracee };

void Jouer(ControleurRuns& c, Pas p) {
  switch (p) {
    case Pas::Execution: c.DebutExecution(false); break;
    case Pas::ExecutionTracee: c.DebutExecution(true); break;
    case Pas::FinExecution: c.ApresExecution(false); break;
    case Pas::FinExecutionTracee: c.ApresExecution(true); break;
    case Pas::Convergence: c.ApresConvergence(false); break;
    case Pas::ConvergenceTracee: c.ApresConvergence(true); break;
  }
}

std::string Texte(const BoutonsSuivants& b) {
  return std::string("{Vérifier ") + (b.Verifier ? "1" : "0") + ", Trace " + (b.Trace ? "1" : "0") +
         ", Convergence " + (b.Convergence ? "1" : "0") + ", Requête " + (b.Requete ? "1" : "0") + "}";
}

}  // namespace

TEST(ControleurRuns, BoutonsSuivantsApresChaqueRun) {
  using enum Pas;
  struct Cas {
    const char* nom;
    std::vector<Pas> pas;
    BoutonsSuivants attendu;
  };
  const Cas cas[] = {
      {"au départ", {}, {false, false, false, false}},
      {"exécution en cours", {Execution}, {false, false, false, false}},
      {"exécution tracée en cours", {ExecutionTracee}, {false, true, false, false}},
      {"exécution aboutie", {Execution, FinExecution}, {true, false, true, true}},
      {"exécution tracée aboutie", {ExecutionTracee, FinExecutionTracee}, {true, true, true, true}},
      // A new execution takes the range query away and sets the trace
      // button to its own switch; the others stay until it completes.
      {"nouvelle exécution sans trace", {ExecutionTracee, FinExecutionTracee, Execution}, {true, false, true, false}},
      {"nouvelle exécution tracée", {Execution, FinExecution, ExecutionTracee}, {true, true, true, false}},
      // A convergence keeps "Convergence" as it is and enables the trace
      // button when the execution was traced.
      {"convergence", {Execution, FinExecution, Convergence}, {true, false, true, true}},
      {"convergence tracée", {Execution, FinExecution, ConvergenceTracee}, {true, true, true, true}},
      {"convergence sans trace garde la trace", {ExecutionTracee, FinExecutionTracee, Convergence},
       {true, true, true, true}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ControleurRuns controleur;
    for (Pas p : c.pas) Jouer(controleur, p);
    EXPECT_EQ(Texte(controleur.Boutons()), Texte(c.attendu));
  }
}

TEST(ControleurRuns, UnRunALaFoisEtLOngletMontrePendantUnRun) {
  ControleurRuns c;
  EXPECT_FALSE(c.Occupe());
  EXPECT_TRUE(c.OngletMontre());  // loaded at once
  EXPECT_FALSE(c.FinirRun());     // nothing waits

  c.CommencerRun();
  EXPECT_TRUE(c.Occupe());
  EXPECT_TRUE(c.EnCours());
  EXPECT_FALSE(c.OngletMontre());  // not now: once the run has returned
  EXPECT_TRUE(c.FinirRun());
  EXPECT_FALSE(c.Occupe());
  EXPECT_FALSE(c.FinirRun());  // loaded once only

  // A run during which no tab was shown loads nothing.
  c.CommencerRun();
  EXPECT_FALSE(c.FinirRun());
}

TEST(ControleurRuns, ApresUnArretFatalSeulementExecuterEtLesFichiers) {
  ControleurRuns c;
  c.DebutExecution(true);
  c.ApresExecution(true);
  c.CommencerRun();
  EXPECT_FALSE(c.OngletMontre());  // shown during the run that stops
  c.Arreter();
  // The tab shown during the run is loaded once it has returned: the files
  // are as the run left them.
  EXPECT_TRUE(c.FinirRun());
  EXPECT_TRUE(c.Arrete());
  EXPECT_FALSE(c.Occupe());
  EXPECT_EQ(Texte(c.Boutons()), Texte({false, false, false, false}));
  EXPECT_TRUE(c.OngletMontre());
  // A convergence or a search cannot give the buttons back; "&Exécuter"
  // starts anew and its completion does.
  c.DebutExecution(false);
  EXPECT_FALSE(c.Arrete());
  EXPECT_EQ(Texte(c.Boutons()), Texte({false, false, false, false}));
  c.ApresExecution(false);
  EXPECT_EQ(Texte(c.Boutons()), Texte({true, false, true, true}));
  // Another working folder: the buttons of a start.
  c.Arreter();
  c.Recommencer();
  EXPECT_FALSE(c.Arrete());
  EXPECT_EQ(Texte(c.Boutons()), Texte({false, false, false, false}));
}
