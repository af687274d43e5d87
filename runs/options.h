// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of the options that every front end shares: the key count
// field of the main window and the text of the range-query dialog. Both
// return the refusal message that the front end shows, word for word.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/etat.h"

namespace balsorine {

// Copies the options into the engine's state (Etat.Reglages), as an
// accepted "&Exécuter" does.
void AppliquerReglages(const TReglages& r);

inline constexpr const char* MessagePasEntier = "Donnez une valeur entière dans l'intervalle [1, 3000]";
inline constexpr const char* MessageHorsIntervalle = "Donner une valeur dans l'intervalle [1, 3000]";
inline constexpr const char* MessageRequeteVide = "Entrez un deux clés separées par \"-\"";
inline constexpr const char* MessageSyntaxe = "Erreur de syntaxe";

// The key count field: an optional sign and decimal digits after any
// leading blanks, nothing after them. Not such an integer (the empty text
// included): MessagePasEntier. An integer outside 1..3000, however many
// digits it has: MessageHorsIntervalle. Otherwise nothing, with n set.
std::optional<std::string> LireNombreCles(std::string_view texte, int& n);

// The text of the range-query field, "key1-key2": empty gives
// MessageRequeteVide, no hyphen MessageSyntaxe; otherwise it is split at the
// first hyphen, blanks kept, either key possibly empty, and nothing is
// returned.
std::optional<std::string> DecouperRequete(std::string_view texte, std::string& CleDebut, std::string& CleFin);

}  // namespace balsorine
