// SPDX-License-Identifier: GPL-3.0-or-later
#include "runs/graine.h"

#include "engine/etat.h"

namespace balsorine {

// Turns the text of a seed field into an optional seed, and a seed into the command line that
// replays a run. The first works on its arguments alone; the second also reads the settings in
// Etat, so they must still be those of the run.
std::optional<std::string> LireChampGraine(std::string_view texte, std::optional<uint32_t>& graine) {
  const auto blanc = [](char c) { return c == ' ' || c == '\t'; };
  while (!texte.empty() && blanc(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && blanc(texte.back())) texte.remove_suffix(1);
  if (texte.empty()) {
    graine.reset();
    return std::nullopt;
  }
  uint64_t v = 0;
  for (char c : texte) {
    if (c < '0' || c > '9') return std::string(MessageGraine);
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Tested at each digit, so v stays far below the 64-bit limit however long the text is;
    // 4294967296 is refused at its last digit.
    if (v > UINT32_MAX) return std::string(MessageGraine);
  }
  graine = static_cast<uint32_t>(v);
  return std::nullopt;
}

std::string CommandeRejeu(uint32_t graine) {
  static const char* const Ordres[] = {"aleatoires", "croissant", "decroissant"};
  std::string c = "balsorine-cli --graine " + std::to_string(graine) + " --cles " + std::to_string(Etat.Reglages.NbClesGenerees);
  // The random order adds no option, and the bounds keep the index inside Ordres.
  if (Etat.Reglages.OrdreInsertion > InsertionsAleatoires && Etat.Reglages.OrdreInsertion <= InsertionsDecroissantes)
    c += std::string(" --ordre ") + Ordres[Etat.Reglages.OrdreInsertion];
  if (Etat.Reglages.Trace) c += " --trace";
  if (Etat.Reglages.VerifArbres) c += " --arbres";
  if (Etat.Reglages.VerifPartition) c += " --partition";
  if (Etat.Reglages.VerifDoubles) c += " --doubles";
  return c + " executer";
}

}  // namespace balsorine
