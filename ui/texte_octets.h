// The characters of the text boxes' bytes. A box keeps its text as the
// files hold it, one Windows-1252 byte per character; this module says
// what each byte is (its character, how it is painted, its class without
// regard to case, whether it is a letter or digit) and converts between
// the bytes and the program's strings.
//
// The tables are built once from the code page's own conversion and the
// toolkit's Unicode data, so that the boxes fold case and tell letters as
// every other text of the program does. Converting text to bytes never
// fails: a character outside the code page becomes '?', as in a file.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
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

// The Windows-1252 bytes of a text of the program.
std::string EnOctets(const QString& texte);

// The characters of bytes, as they are (a '\n' stays a line end).
QString Caracteres(std::string_view octets);

// A text to find, as bytes of a box: with regard to case the byte of each
// character; without, a byte whose character folds as the character does.
// False when a character has no such byte (such a text is never found).
bool MotifEnOctets(const QString& texte, bool respecterCasse, std::string& motif);

}  // namespace balsorine
