// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where the program's text (UTF-8) meets the files' bytes
// (Windows-1252).
//
// Every character of Windows-1252 has its UTF-8 form. Writing converts each
// UTF-8 sequence of such a character to its single byte; a byte that is not
// part of a valid sequence, or a character outside the code page, is written
// as the byte itself (for UTF-8 sequences: '?'), so writing never fails.
// Reading maps every byte to its character; the five bytes that Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081 and so on,
// so that reading and writing again gives back the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace balsorine {

// The length of the text's first run of ASCII bytes (below 0x80), the same
// bytes in both encodings. Long texts are scanned eight bytes at a time.
size_t LongueurAsciiLongue(const char* p, size_t n);
inline size_t LongueurAscii(const char* p, size_t n) {
  if (n >= 16) return LongueurAsciiLongue(p, n);
  size_t i = 0;
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

// Appends the Windows-1252 bytes of the UTF-8 text to the output.
void VersCp1252(std::string_view utf8, std::string& sortie);
std::string VersCp1252(std::string_view utf8);

// Appends the UTF-8 text of the Windows-1252 bytes to the output.
void DepuisCp1252(std::string_view octets, std::string& sortie);
std::string DepuisCp1252(std::string_view octets);

}  // namespace balsorine
