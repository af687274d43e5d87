// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line of balsorine-cli asks for, checked before anything
// runs. Every check returns the refusal message (French, shown on standard
// error with exit status 1), or nothing when the text is accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runs/options.h"

namespace balsorine::console {

using Refus = std::optional<std::string>;

// The switches of an execution run, as the options of the window:
// balsorine::TReglages (engine/etat.h).

// One action of the normal mode.
struct Action {
  enum Genre { Executer, Verifier, Convergence, Intervalle, Rapport, Suivre } genre;
  int Client = 0;               // intervalle: 1..4; suivre: 1..5
  std::string CleDebut, CleFin;  // intervalle: the two keys as typed; suivre: CleDebut
};

// Names of the three orders, by OrdreInsertion.
inline constexpr const char* NomsOrdres[3] = {"aleatoires", "croissant", "decroissant"};

// "aleatoires", "croissant" or "decroissant".
Refus LireOrdre(std::string_view texte, int& ordre);

// A seed: decimal digits, 0..4294967295.
Refus LireGraine(std::string_view texte, uint32_t& graine);

// The actions in the order given; intervalle takes the client and the text
// of the range-query field. verifier, convergence, intervalle, rapport and
// suivre need an executer before them. suivre takes a client (1 to 4, 5
// after a convergence) and a key of lowercase letters.
Refus LireActions(const std::vector<std::string>& mots, std::vector<Action>& actions);

// Comma-separated lists of the experiment mode.
Refus LireListeCles(std::string_view texte, std::vector<int>& cles);
Refus LireListeOrdres(std::string_view texte, std::vector<int>& ordres);
// Seeds and ranges "a-b" (a <= b), e.g. "1-20" or "3,7,10-12".
Refus LireListeGraines(std::string_view texte, std::vector<uint32_t>& graines);
// Whole numbers of min..max, decimal digits only; the refusal names option.
Refus LireListeNombres(std::string_view option, std::string_view texte, int min, int max, std::vector<int>& v);
// Among executer, verifier, convergence (executer is always made first).
Refus LireEtapes(std::string_view texte, bool& verifier, bool& convergence);
// A count of parallel processes, 1..MaxJobs.
inline constexpr int MaxJobs = 1024;
Refus LireJobs(std::string_view texte, int& jobs);

// A first look at the whole command line, before the parser places
// anything: a help option anywhere before "--" asks for the help whatever
// else is given (nothing runs then), and an option that takes a value may not
// be given an empty one ("--graine=" or "--graine ''"), which the parser
// would otherwise take as absent or fill with the next word.
struct Survol {
  bool Aide = false;        // -h, --aide or --help before "--"
  bool Experience = false;  // the word experience before "--"
  Refus Vide;               // the first option given an empty value
  // The first word before "--" that is neither an option nor its value: the
  // action whose help is asked (--aide suivre, suivre --aide).
  std::optional<std::string> Sujet;
};
Survol SurvolerLigne(const std::vector<std::string>& args);

// What an option that takes a value accepts ("un nombre de clés"), for the
// messages; nullptr for an option that takes none.
const char* ValeurAttendue(std::string_view nom, bool experience);

// The refusal of the key count field (its own message, as the window gives
// it), with the option's name before it and the text received after it.
std::string MessageCles(std::string_view refus, std::string_view texte);

// Largest grid the experiment mode accepts.
inline constexpr size_t MaxCellules = 1000000;

}  // namespace balsorine::console
