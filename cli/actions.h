// SPDX-License-Identifier: GPL-3.0-or-later
// The normal mode of balsorine-cli: the actions in the order given, in one
// process, the engine's state kept between them as the window keeps it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/arguments.h"

namespace balsorine::console {

// Exit statuses.
enum Statut { Fait = 0, Refuse = 1, ErreurEntreeSortie = 2, ArretMoteur = 3 };

// A working folder that cannot be made.
class ErreurDossier : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Creates the folder when it is missing; ErreurDossier when it cannot be
// made or is not a folder.
void PreparerDossier(const std::filesystem::path& dossier);

struct Commande {
  TReglages Reglages;
  std::optional<uint32_t> Graine;
  std::filesystem::path Dossier = ".";
  bool Silencieux = false;
  std::vector<Action> Actions;
  std::filesystem::path Evenements;  // the event log; empty for none
};

// The refusal of an event log that would be written over a file of the
// working folder (the same path once links and dots are resolved, or the
// same file under another name), or over the folder itself; nothing for
// "-" (the standard output) and for no log.
Refus JournalSurFichierDeTravail(const std::filesystem::path& journal, const std::filesystem::path& dossier);

// The signals given (TERM, INT, HUP...) stop the command at the next
// key of its run, or between two actions, rather than at once: its files
// and its log are then closed on whole lines (the run throws Interruption).
void ArreterALaCleSuivante(std::initializer_list<int> signaux);

// Runs the checked command; returns the exit status, with the message of a
// failure on standard error. The working folder is locked first and stays
// locked until the process ends; a folder that another process holds is
// refused (Refuse) before anything runs, and so is an event log that
// JournalSurFichierDeTravail refuses.
int ExecuterCommande(const Commande& c);

}  // namespace balsorine::console
