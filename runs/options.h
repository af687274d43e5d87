// The checks of the options that every front end shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace balsorine {

// The key count field: an optional sign and decimal digits after any
// leading blanks. Returns the refusal message, or nothing with n set.
std::optional<std::string> LireNombreCles(std::string_view texte, int& n);

inline constexpr const char* MessagePasEntier = "Donnez une valeur entière dans l'intervalle [1, 3000]";
inline constexpr const char* MessageHorsIntervalle = "Donner une valeur dans l'intervalle [1, 3000]";
inline constexpr const char* MessageRequeteVide = "Entrez un deux clés separées par \"-\"";
inline constexpr const char* MessageSyntaxe = "Erreur de syntaxe";

}  // namespace balsorine
