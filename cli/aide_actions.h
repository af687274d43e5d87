// SPDX-License-Identifier: GPL-3.0-or-later
// The help of each action of balsorine-cli (balsorine-cli --aide ACTION,
// or ACTION --aide), and the nearest known option for a mistyped one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace balsorine::console {

// Every word that --aide accepts after it, in the order of the help.
inline constexpr const char* MotsAides[] = {"executer", "verifier",   "convergence", "intervalle",
                                            "rapport",  "suivre",     "experience",  "fusionner"};

// The help of one action, with one example; nullptr for a word that is not
// an action (experience and fusionner have a help of their own, elsewhere).
const char* AideAction(std::string_view mot);

// The help of "balsorine-cli experience", its grids of studies included.
const char* AideExperience();

// The refusal of a word that is no action: it names the word and lists the
// actions.
std::string RefusSujetAide(std::string_view mot);

// Among the options of the command, the one nearest to an unknown option
// (at most two letters added, removed, changed or swapped, or the unknown
// one a start of it); nothing when none is near.
std::optional<std::string> OptionProche(std::string_view inconnue, const std::vector<std::string>& connues);

}  // namespace balsorine::console
