// The range query: all keys between two keys, listed through the servers in
// key order, into "d_freq.pas".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace balsorine {

void RequeteIntervalle(int Client, const std::string& CleBasse, const std::string& CleHaute);

// The text of the range-query field: "key1-key2", split at the first hyphen,
// blanks kept. Returns the refusal message, or nothing when accepted.
std::optional<std::string> DecouperRequete(std::string_view texte, std::string& CleDebut, std::string& CleFin);

}  // namespace balsorine
