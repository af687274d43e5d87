// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the tests of the runs: a fresh engine in a temporary folder
// with the console services, a run of given options, and the files read
// back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/services_console.h"
#include "engine/codage.h"
#include "engine/etat.h"
#include "engine/fichier_blocs.h"
#include "engine/noms_fichiers.h"
#include "runs/execution.h"
#include "runs/options.h"
#include "tests_commun.h"

namespace balsorine::test {

// Text of the program (UTF-8) as the files hold it (Windows-1252).
inline std::string Cp(std::string_view utf8) { return VersCp1252(utf8); }

struct Options {
  int cles = 100;
  int ordre = 0;
  bool trace = false;
  bool verifs = false;  // the three checks
  uint32_t graine = 1;
};

class Session {
 public:
  Session() { InstallerServicesConsole(); }

  // An execution run with these options, as the main window starts it.
  void Executer(const Options& o) {
    AppliquerReglages({.NbClesGenerees = o.cles,
                       .OrdreInsertion = o.ordre,
                       .Trace = o.trace,
                       .VerifArbres = o.verifs,
                       .VerifPartition = o.verifs,
                       .VerifDoubles = o.verifs});
    FixerGraine(o.graine);
    balsorine::Executer();
  }

  std::vector<std::string> Lignes(const char* nom) const { return LireLignes(dossier / nom); }
  std::string Octets(const char* nom) const { return LireOctets(dossier / nom); }

  // The data file as (client, key) pairs.
  std::vector<std::pair<int, std::string>> Donnees() const {
    std::vector<std::pair<int, std::string>> d;
    for (const std::string& l : Lignes(NomDonnees)) {
      const size_t b = l.find(' ');
      d.emplace_back(std::stoi(l.substr(0, b)), l.substr(b + 1));
    }
    return d;
  }
  // The distinct keys of the data file, ascending: what the servers store.
  std::vector<std::string> ClesDistinctes() const {
    std::set<std::string> s;
    for (auto& [c, k] : Donnees()) s.insert(k);
    return {s.begin(), s.end()};
  }
  // The keys held by the servers, read from the block file.
  std::vector<std::string> ClesStockees() const {
    std::vector<std::string> r;
    TBloc B;
    for (int s = 0; s <= Etat.DernierServeur; ++s) {
      LireBloc(s, B);
      for (int k = 1; k <= B.NbCles; ++k) r.push_back(B.Cles[k].Chaine());
    }
    std::sort(r.begin(), r.end());
    return r;
  }

  DossierTemporaire dossier;
};

inline size_t Compter(const std::vector<std::string>& lignes, const std::string& debut) {
  return static_cast<size_t>(std::count_if(lignes.begin(), lignes.end(),
                                           [&](const std::string& l) { return l.rfind(debut, 0) == 0; }));
}

// Index of the first line equal to the text, or npos.
inline size_t Trouver(const std::vector<std::string>& lignes, const std::string& texte, size_t depuis = 0) {
  for (size_t i = depuis; i < lignes.size(); ++i)
    if (lignes[i] == texte) return i;
  return std::string::npos;
}

// The lines of the run header, in the files' bytes.
inline std::vector<std::string> Entete(int cles, int ordre) {
  const char* ordres[] = {"Insertions aléatoires", "Insertions triées croissant", "Insertions triées décroissant"};
  return {"Scalable Distributed Balsorine",
          "Variante 1 : Client Trees, Server trees",
          "KORVANIX ",
          "",
          Cp("Nombre de clés insérés : ") + std::to_string(cles),
          Cp("Capacité des cases     : 4"),
          Cp(ordres[ordre])};
}

inline std::vector<std::string> Tranche(const std::vector<std::string>& v, size_t debut, size_t fin) {
  return {v.begin() + static_cast<long>(debut), v.begin() + static_cast<long>(std::min(fin, v.size()))};
}

}  // namespace balsorine::test
