// SPDX-License-Identifier: GPL-3.0-or-later
// The digest of a slice's rows (SHA-256, from Nettle), written in the
// slice's first line and checked by the merge: a row edited, added or taken
// away after the slice was written no longer matches it.
#pragma once

#include <nettle/sha2.h>

#include <string>
#include <string_view>

namespace balsorine::console {

// What the first line of a slice carries after the grid.
inline constexpr std::string_view MarqueEmpreinte = " ; empreinte sha256:";

class Empreinte {
 public:
  Empreinte() { sha256_init(&etat_); }
  void Ajouter(std::string_view octets) {
    sha256_update(&etat_, octets.size(), reinterpret_cast<const uint8_t*>(octets.data()));
  }
  // The digest of everything added, in 64 lowercase hexadecimal digits.
  std::string Hexadecimal() {
    uint8_t d[SHA256_DIGEST_SIZE];
    sha256_digest(&etat_, sizeof d, d);
    static constexpr char chiffres[] = "0123456789abcdef";
    std::string h;
    for (uint8_t o : d) {
      h += chiffres[o >> 4];
      h += chiffres[o & 15];
    }
    return h;
  }

 private:
  sha256_ctx etat_;
};

}  // namespace balsorine::console
