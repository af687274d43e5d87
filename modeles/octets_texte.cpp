// SPDX-License-Identifier: GPL-3.0-or-later
#include "modeles/octets_texte.h"

#include <string>

#include "engine/codage.h"

namespace balsorine {

namespace {

// The character of one byte: its UTF-8 form, one to three bytes (every
// character of the code page lies in the basic plane).
char16_t Caractere(uint8_t b) {
  const std::string u = DepuisCp1252(std::string(1, static_cast<char>(b)));
  const auto o = [&](size_t i) { return static_cast<char16_t>(static_cast<uint8_t>(u[i])); };
  if (u.size() == 1) return o(0);
  if (u.size() == 2) return static_cast<char16_t>(((o(0) & 0x1F) << 6) | (o(1) & 0x3F));
  return static_cast<char16_t>(((o(0) & 0x0F) << 12) | ((o(1) & 0x3F) << 6) | (o(2) & 0x3F));
}

bool Controle(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Simple case folding, for the characters of the code page.
char16_t Plier(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 0x20);
  switch (c) {
    case 0xB5: return 0x03BC;    // µ: the Greek mu
    case 0x0152: return 0x0153;  // Œ
    case 0x0160: return 0x0161;  // Š
    case 0x0178: return 0x00FF;  // Ÿ
    case 0x017D: return 0x017E;  // Ž
    default: return c;
  }
}

// Letters (of any kind, the modifier ˆ included) and digits (² ³ ¹ and the
// fractions included) of the code page.
bool LettreOuChiffre(char16_t c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return true;
  if (c >= 0xC0 && c <= 0xFF) return c != 0xD7 && c != 0xF7;
  switch (c) {
    case 0xAA: case 0xB2: case 0xB3: case 0xB5: case 0xB9: case 0xBA: case 0xBC: case 0xBD: case 0xBE:
    case 0x0152: case 0x0153: case 0x0160: case 0x0161: case 0x0178: case 0x017D: case 0x017E:
    case 0x0192: case 0x02C6:
      return true;
    default:
      return false;
  }
}

}  // namespace

const TablesOctets& Tables() {
  static const TablesOctets t = [] {
    TablesOctets r{};
    for (int b = 0; b < 256; ++b) {
      const char16_t c = Caractere(static_cast<uint8_t>(b));
      r.unicode[b] = c;
      r.affiche[b] = Controle(c) ? u' ' : c;
      r.plie[b] = Plier(c);
      r.lettreOuChiffre[b] = LettreOuChiffre(c);
    }
    for (int b = 0; b < 256; ++b) {
      // The smallest byte with the same folded character.
      int canonique = b;
      for (int a = 0; a < b; ++a) {
        if (r.plie[a] == r.plie[b]) {
          canonique = a;
          break;
        }
      }
      r.sansCasse[b] = static_cast<uint8_t>(canonique);
    }
    return r;
  }();
  return t;
}

}  // namespace balsorine
