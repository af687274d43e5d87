// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/options.h"

#include "engine/etat.h"
#include "engine/limites.h"

namespace balsorine {

void AppliquerReglages(const TReglages& r) { Etat.Reglages = r; }

std::optional<std::string> LireNombreCles(std::string_view texte, int& n) {
  size_t i = 0;
  while (i < texte.size() && (texte[i] == ' ' || texte[i] == '\t')) ++i;
  bool negatif = false;
  if (i < texte.size() && (texte[i] == '+' || texte[i] == '-')) {
    negatif = texte[i] == '-';
    ++i;
  }
  const size_t debut = i;
  // The value is kept only while it can still be in range; beyond that the
  // text stays a valid integer, just out of the interval.
  long long v = 0;
  while (i < texte.size() && texte[i] >= '0' && texte[i] <= '9') {
    if (v <= MaxClesGenerees) v = v * 10 + (texte[i] - '0');
    ++i;
  }
  if (i == debut || i != texte.size()) return std::string(MessagePasEntier);
  if (negatif) v = -v;
  if (v < MinClesGenerees || v > MaxClesGenerees) return std::string(MessageHorsIntervalle);
  n = static_cast<int>(v);
  return std::nullopt;
}

std::optional<std::string> DecouperRequete(std::string_view texte, std::string& CleDebut, std::string& CleFin) {
  if (texte.empty()) return std::string(MessageRequeteVide);
  const size_t p = texte.find('-');
  if (p == std::string_view::npos) return std::string(MessageSyntaxe);
  CleDebut.assign(texte.substr(0, p));
  CleFin.assign(texte.substr(p + 1));
  return std::nullopt;
}

}  // namespace balsorine
