// SPDX-License-Identifier: GPL-3.0-or-later
// The key-count text (field of the main window, --cles of the console):
// any bytes are either an integer 1..3000, accepted with that value, or
// refused with exactly one of the two messages, the right one. The text is
// checked against a reading of its own: blanks, an optional sign, decimal
// digits and nothing else make an integer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commun.h"
#include "runs/options.h"

using namespace balsorine;

namespace {

// -1: not an integer; 0: an integer outside 1..3000; 1: accepted as v.
int Attendu(std::string_view t, int& v) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool negatif = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negatif = t[i++] == '-';
  if (i == t.size()) return -1;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return -1;
  while (i + 1 < t.size() && t[i] == '0') ++i;  // leading zeros
  if (t.size() - i > 4) return 0;
  v = std::stoi(std::string(t.substr(i)));
  if (negatif) v = -v;
  return v >= 1 && v <= 3000 ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view texte(reinterpret_cast<const char*>(data), size);
  constexpr int Temoin = -123456;
  int n = Temoin;
  const auto refus = LireNombreCles(texte, n);
  int v = 0;
  const int attendu = Attendu(texte, v);
  if (!refus) {
    fuzz::Exiger(attendu == 1, "texte accepté qui n'est pas un entier de 1 à 3000");
    fuzz::Exiger(n == v, "valeur acceptée " + std::to_string(n) + " au lieu de " + std::to_string(v));
    return 0;
  }
  fuzz::Exiger(n == Temoin, "nombre changé par un refus");
  if (attendu == -1)
    fuzz::Exiger(*refus == MessagePasEntier, "refus d'un texte non entier avec « " + *refus + " »");
  else if (attendu == 0)
    fuzz::Exiger(*refus == MessageHorsIntervalle, "refus d'un entier hors de 1..3000 avec « " + *refus + " »");
  else
    fuzz::Defaut("entier " + std::to_string(v) + " refusé avec « " + *refus + " »");
  return 0;
}
