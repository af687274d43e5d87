// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/codage.h"

#include <cstdint>
#include <cstring>

namespace balsorine {

namespace {

// Characters of the bytes 0x80..0x9F; 0 where the code page defines none
// (those bytes map to the C1 control of the same number).
constexpr uint16_t Zone80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A zero entry in Zone80 falls through to the byte's own value, so each byte yields a character:
// 0x80 gives U+20AC, 0x81 gives U+0081, 0xE9 gives U+00E9.
uint32_t CaractereDe(uint8_t octet) {
  if (octet >= 0x80 && octet < 0xA0 && Zone80[octet - 0x80] != 0) return Zone80[octet - 0x80];
  return octet;
}

// Inverse of CaractereDe, -1 when no byte maps to c. U+0080 gives -1, since byte 0x80 already
// stands for U+20AC.
int OctetDe(uint32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (Zone80[i] == c) return 0x80 + i;
    if (Zone80[i] == 0 && c == static_cast<uint32_t>(0x80 + i)) return 0x80 + i;
  }
  return -1;
}

// Three bytes are enough here: the characters come from CaractereDe, whose largest is U+2122.
// U+20AC becomes E2 82 AC.
void AjouterUtf8(uint32_t c, std::string& s) {
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool EstSuite(uint8_t o) { return (o & 0xC0) == 0x80; }

}  // namespace

size_t LongueurAsciiLongue(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t m;
    // Copied rather than read through a cast pointer, as p + i may be unaligned.
    std::memcpy(&m, p + i, 8);
    // Tests the top bit of all eight bytes at once, whatever the byte order. The loop below then
    // finds the exact byte, and also reads a tail shorter than eight.
    if (m & 0x8080808080808080ull) break;
  }
  while (i < n && static_cast<uint8_t>(p[i]) < 0x80) ++i;
  return i;
}

void VersCp1252(std::string_view utf8, std::string& sortie) {
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    // Runs of ASCII are copied as they are.
    const size_t j = i + LongueurAscii(utf8.data() + i, n - i);
    sortie.append(utf8.data() + i, j - i);
    i = j;
    if (i >= n) break;
    const auto o = static_cast<uint8_t>(utf8[i]);
    uint32_t c = 0;
    size_t l = 0;
    // C0 and C1 are left out as lead bytes: they could only encode ASCII in an overlong form.
    if (o >= 0xC2 && o <= 0xDF && i + 1 < n && EstSuite(static_cast<uint8_t>(utf8[i + 1]))) {
      c = ((o & 0x1Fu) << 6) | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu);
      l = 2;
    } else if (o >= 0xE0 && o <= 0xEF && i + 2 < n && EstSuite(static_cast<uint8_t>(utf8[i + 1])) &&
               EstSuite(static_cast<uint8_t>(utf8[i + 2]))) {
      c = ((o & 0x0Fu) << 12) | ((static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu) << 6) |
          (static_cast<uint8_t>(utf8[i + 2]) & 0x3Fu);
      // An overlong form is refused: E0 81 81 would decode to 0x41, so l stays 0 and the three
      // bytes are written one by one as they are.
      l = c >= 0x800 ? 3 : 0;
    } else if (o >= 0xF0 && o <= 0xF4 && i + 3 < n && EstSuite(static_cast<uint8_t>(utf8[i + 1])) &&
               EstSuite(static_cast<uint8_t>(utf8[i + 2])) && EstSuite(static_cast<uint8_t>(utf8[i + 3]))) {
      // Any value that OctetDe rejects would do; the whole sequence becomes a single '?'.
      c = 0x10000;  // outside the code page
      l = 4;
    }
    if (l == 0) {
      // Not a valid sequence: the byte stands for itself.
      sortie.push_back(static_cast<char>(o));
      // Only one byte is skipped, so a valid sequence starting right after it is still recognised.
      ++i;
      continue;
    }
    const int b = OctetDe(c);
    sortie.push_back(b >= 0 ? static_cast<char>(b) : '?');
    i += l;
  }
}

std::string VersCp1252(std::string_view utf8) {
  std::string s;
  // Enough for the whole result, since each output byte uses up at least one input byte.
  s.reserve(utf8.size());
  VersCp1252(utf8, s);
  return s;
}

void DepuisCp1252(std::string_view octets, std::string& sortie) {
  // Runs of ASCII are copied as they are.
  const size_t a = LongueurAscii(octets.data(), octets.size());
  sortie.append(octets.data(), a);
  for (char ch : octets.substr(a)) {
    const auto o = static_cast<uint8_t>(ch);
    if (o < 0x80)
      sortie.push_back(ch);
    else
      AjouterUtf8(CaractereDe(o), sortie);
  }
}

std::string DepuisCp1252(std::string_view octets) {
  std::string s;
  // A lower bound only: a byte from 0x80 up grows to two or three.
  s.reserve(octets.size());
  DepuisCp1252(octets, s);
  return s;
}

}  // namespace balsorine
