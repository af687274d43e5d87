// SPDX-License-Identifier: GPL-3.0-or-later
// What each Windows-1252 byte of a text box is: its character, how it is
// painted, its class without regard to case, whether it is a letter or a
// digit. A box keeps its text as the files hold it, one byte per
// character; finding without regard to case and telling words apart read
// these tables.
//
// The tables are built once from the code page's own conversion
// (engine/codage.h) and the Unicode properties of its characters: the
// controls (C0, DEL and C1) painted as blanks, the simple case folding of
// its cased letters, its letters and digits. The window's tests check them
// against the toolkit's Unicode data, byte by byte.
#pragma once

#include <cstdint>
#include <string_view>

namespace balsorine {

struct TablesOctets {
  char16_t unicode[256];   // the character of the byte
  char16_t affiche[256];   // as painted: a control character as a blank
  uint8_t sansCasse[256];  // the smallest byte whose character folds the same
  char16_t plie[256];      // the case-folded character
  bool lettreOuChiffre[256];
};

const TablesOctets& Tables();

inline uint8_t Octet(char c) { return static_cast<uint8_t>(c); }

// Drops the line end (CR LF or LF) that closes a file's last line.
inline void SansDerniereFinLigne(std::string_view& octets) {
  if (!octets.empty() && octets.back() == '\n') octets.remove_suffix(1);
  if (!octets.empty() && octets.back() == '\r') octets.remove_suffix(1);
}

}  // namespace balsorine
