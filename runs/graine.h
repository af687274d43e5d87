// SPDX-License-Identifier: GPL-3.0-or-later
// The seed of an execution run as a front end shows it: the text of a seed
// field, and the console command that replays a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace balsorine {

inline constexpr const char* MessageGraine =
    "Donnez une graine entière de 0 à 4294967295, ou laissez le champ vide pour tirer la graine de l'horloge.";

// The text of a seed field: blanks around it are ignored; empty gives no
// seed (the clock draws one); decimal digits up to 4294967295 give that
// seed. Anything else: MessageGraine, and the seed is left as it was.
std::optional<std::string> LireChampGraine(std::string_view texte, std::optional<uint32_t>& graine);

// The console command that makes the same files as the last accepted
// execution run (key count, order and switches of the engine's state)
// drawn from this seed.
std::string CommandeRejeu(uint32_t graine);

}  // namespace balsorine
