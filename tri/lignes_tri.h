// SPDX-License-Identifier: GPL-3.0-or-later
// The sort's lines as bytes: the data file read once, checked and turned
// into sort lines in one text, and the prefix number that orders them.
//
// The program's text is UTF-8 and the files are Windows-1252; the lines of
// a generated file are ASCII, the same bytes in both, so they go from file
// to file as bytes, with no conversion and no string of their own. A line
// with other bytes is compared as the program's text, as the sort has
// always compared it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace balsorine {

// Every sort line of the data file ("key blank client"), in file order.
struct TLignesDeTri {
  std::string octets;        // the lines' bytes one after the other, nothing between them
  std::vector<size_t> fins;  // end of line i in octets; line i starts at the end of line i - 1
  bool ascii = true;         // every byte below 0x80: the bytes are the program's text

  size_t Nombre() const { return fins.size(); }
  std::string_view Ligne(size_t i) const {
    const size_t debut = i == 0 ? 0 : fins[i - 1];
    return std::string_view(octets).substr(debut, fins[i] - debut);
  }
};

// Reads the data file "d_fdon1.pas" once and checks
// each line as it comes: a file the sort cannot handle is refused with
// ErreurTri on its first bad line, before anything is written, and what
// the runs are cut from is exactly what was checked, whatever happens to
// the file afterwards.
TLignesDeTri LireLignesDeTri();

// The first 8 bytes of a line as a big-endian number, zeros after its end.
// When two of these differ they order the lines byte by byte, a proper
// prefix first (the padding is below every byte); only equal ones need the
// whole lines.
inline uint64_t PrefixeLigne(std::string_view s) {
  const size_t n = s.size();
  if constexpr (std::endian::native == std::endian::little) {
    // Loads of 8 or of two overlapping 4 bytes (the lines of a generated
    // file have 5 to 9), byte k of the line in byte k of the number.
    uint64_t p = 0;
    if (n >= 8) {
      std::memcpy(&p, s.data(), 8);
    } else if (n >= 4) {
      uint32_t debut, fin;
      std::memcpy(&debut, s.data(), 4);
      std::memcpy(&fin, s.data() + n - 4, 4);
      p = debut | (uint64_t{fin} << (8 * (n - 4)));
    } else {
      for (size_t k = 0; k < n; ++k) p |= uint64_t{static_cast<unsigned char>(s[k])} << (8 * k);
    }
    return __builtin_bswap64(p);
  } else {
    uint64_t p = 0;
    for (size_t k = 0; k < 8; ++k) p = (p << 8) | (k < n ? static_cast<unsigned char>(s[k]) : 0u);
    return p;
  }
}

}  // namespace balsorine
