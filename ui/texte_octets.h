// SPDX-License-Identifier: GPL-3.0-or-later
// The text boxes' bytes and the toolkit's strings: a box keeps its text as
// the files hold it, one Windows-1252 byte per character (what each byte
// is: modeles/octets_texte.h); this module converts between the bytes and
// the toolkit's strings. Converting text to bytes never fails: a character
// outside the code page becomes '?', as in a file.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "modeles/octets_texte.h"

namespace balsorine {

// The Windows-1252 bytes of a text of the program.
std::string EnOctets(const QString& texte);

// The characters of bytes, as they are (a '\n' stays a line end).
QString Caracteres(std::string_view octets);

// A text to find, as bytes of a box: with regard to case the byte of each
// character; without, a byte whose character folds as the character does.
// False when a character has no such byte (such a text is never found).
bool MotifEnOctets(const QString& texte, bool respecterCasse, std::string& motif);

}  // namespace balsorine
