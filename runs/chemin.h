// SPDX-License-Identifier: GPL-3.0-or-later
// The road of one key: a client searches the key as a search run does (its
// image corrected on the way, no server changed, no file written) and the
// events of that search become numbered French sentences, one per step.
//
//   1. Le client 2 parcourt son image : la feuille « m| » désigne le serveur 3.
//   2. Le client 2 va au serveur 3, qui ne couvre pas « mzk » (]ae|, m|]).
//   3. Algorithme A : le serveur 3 envoie 4 noeuds de son arbre ; l'image du
//      client 2 passe de 12 à 16 noeuds.
//   ...
//   6. La clé « mzk » est dans le serveur 7.
//
// PhraseEvenement gives the sentence of one event (without its number), so
// that a view stepping through the events shows the same texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/evenements.h"

namespace balsorine {

struct TChemin {
  std::vector<TEvenement> Evenements;  // in order, run "chemin"
  std::vector<std::string> Phrases;    // numbered, one per event
  bool Trouvee = false;                // the key is stored
};

// The sentence of one event of a road; empty for the kinds a search does
// not make.
std::string PhraseEvenement(const TEvenement& e);
// The pieces of the sentences that the views' labels share: a key, bound
// or path between French quotes, an interval "]inf, sup]", a number.
std::string EntreGuillemets(std::string_view t);
std::string TexteIntervalle(const TBornes& b);
std::string TexteEntier(int v);

// "1. ...", "2. ...": the sentences of the events, numbered.
std::vector<std::string> PhrasesDuChemin(const std::vector<TEvenement>& evenements);

// The search of Cle (lowercase letters, the first 7 count: a longer key
// is cut, and the first sentence of the road says so) by Client
// (1..NbClients, or 5 after a convergence) on the file the last execution
// left. The events also go to the listener set on the state. Raises
// ErreurCle for a key outside the letters.
TChemin SuivreCle(int Client, std::string_view Cle);

}  // namespace balsorine
