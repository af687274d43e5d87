// SPDX-License-Identifier: GPL-3.0-or-later
// A long soak of the runs: seeded execution runs in the three orders, each
// followed by a search run and a convergence run, all with the three checks
// on, until a given number of keys has gone through the runs.
//
//   build/bench/soak [KEYS [SEED]]     (default 1000000 keys, seed 1)
//
// Counted as keys: the data lines each run handles (one per key for the
// execution and convergence runs, one per key and client for the search
// run), as the runs report them through the message hook. A fatal stop
// ends its run and is counted by its text; the state is then reset and, when
// the search run stopped, the file is built again from the same seed for the
// convergence run. Every tenth execution has the trace on as well, on a file
// of at most 500 keys.
//
// Each completed run is checked: the final listing of an execution holds
// every distinct key once and the block file one record per server; a search
// or a convergence finds every key (no key is new) and creates no server.
// Any other error, or a check that fails, is reported and makes the exit
// status 1.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "cli/services_console.h"
#include "engine/erreurs.h"
#include "engine/etat.h"
#include "engine/noms_fichiers.h"
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/options.h"
#include "runs/recherche.h"

using namespace balsorine;

namespace {

using Horloge = std::chrono::steady_clock;

enum Genre { Execution, Recherche, ConvergenceRun, NbGenres };
const char* const NomGenre[] = {"exécution", "recherche", "convergence"};
const char* const NomOrdre[] = {"aléatoire", "croissant", "décroissant"};

struct Bilan {
  long long runs[NbGenres] = {};
  long long arretes[NbGenres] = {};
  long long cles[NbGenres] = {};
  double secondes[NbGenres] = {};
  std::map<std::string, long long> arrets;  // "genre / ordre : text" -> count
  long long defauts = 0;
};

Bilan bilan;
long long clesDuRun = 0;

// The hook counts the data lines: each begins with the client's number.
void InstallerCompteur() {
  Etat.Signaler = [](const std::string& ligne) {
    if (!ligne.empty() && ligne[0] >= '1' && ligne[0] <= '5') ++clesDuRun;
  };
}

void Defaut(const std::string& quoi, uint32_t graine) {
  ++bilan.defauts;
  std::fprintf(stderr, "DÉFAUT (graine %u) : %s\n", graine, quoi.c_str());
}

// The distinct keys of the data file.
size_t ClesDistinctes() {
  std::ifstream f(CheminDe(NomDonnees), std::ios::binary);
  std::set<std::string> cles;
  std::string ligne;
  while (std::getline(f, ligne)) {
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    const size_t blanc = ligne.find(' ');
    if (blanc != std::string::npos) cles.insert(ligne.substr(blanc + 1));
  }
  return cles.size();
}

// Runs one run; false when it ended with a fatal stop or an error.
template <typename F>
bool Lancer(Genre g, int ordre, uint32_t graine, F&& run) {
  clesDuRun = 0;
  InstallerCompteur();
  const auto debut = Horloge::now();
  bool complet = true;
  try {
    run();
  } catch (const ArretFatal& e) {
    complet = false;
    ++bilan.arrets[std::string(NomGenre[g]) + " / " + NomOrdre[ordre] + " : " + e.TexteBoite];
  } catch (const std::exception& e) {
    complet = false;
    Defaut(std::string(NomGenre[g]) + " : " + e.what(), graine);
  }
  bilan.secondes[g] += std::chrono::duration<double>(Horloge::now() - debut).count();
  bilan.runs[g] += 1;
  bilan.arretes[g] += complet ? 0 : 1;
  bilan.cles[g] += clesDuRun;
  return complet;
}

void Options(uint32_t graine, int n, int ordre, bool trace) {
  AppliquerReglages({.NbClesGenerees = n,
                     .OrdreInsertion = ordre,
                     .Trace = trace,
                     .VerifArbres = true,
                     .VerifPartition = true,
                     .VerifDoubles = true});
  FixerGraine(graine);
}

bool Executer(uint32_t graine, int n, int ordre, bool trace) {
  ReinitialiserEtat();
  InstallerServicesConsole();
  Options(graine, n, ordre, trace);
  if (!Lancer(Execution, ordre, graine, [] { balsorine::Executer(); })) return false;
  const size_t distinctes = ClesDistinctes();
  if (Etat.Compteurs.NbClesListees != static_cast<int>(distinctes))
    Defaut("listage de " + std::to_string(Etat.Compteurs.NbClesListees) + " clés pour " + std::to_string(distinctes) +
               " clés distinctes",
           graine);
  std::error_code ec;
  const auto taille = std::filesystem::file_size(CheminDe(NomFichierBlocs), ec);
  if (ec || taille != static_cast<uintmax_t>(Etat.DernierServeur + 1) * 16204u)
    Defaut("fichier.pas ne tient pas un enregistrement par serveur", graine);
  return true;
}

// A search or convergence run: every key is found, no server is created.
bool Suivant(Genre g, int ordre, uint32_t graine, void (*run)()) {
  const int serveurs = Etat.DernierServeur;
  if (!Lancer(g, ordre, graine, run)) return false;
  if (Etat.Compteurs.NbClesExistantes != Etat.Reglages.NbClesGenerees || Etat.DernierServeur != serveurs)
    Defaut(std::string(NomGenre[g]) + " : " + std::to_string(Etat.Compteurs.NbClesExistantes) + " clés trouvées sur " +
               std::to_string(Etat.Reglages.NbClesGenerees) + ", " + std::to_string(Etat.DernierServeur - serveurs) +
               " serveurs créés",
           graine);
  return true;
}

long long TotalCles() { return bilan.cles[Execution] + bilan.cles[Recherche] + bilan.cles[ConvergenceRun]; }

}  // namespace

int main(int argc, char** argv) {
  const long long objectif = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const uint32_t graineBase = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1u;

  const auto dossier = std::filesystem::temp_directory_path() / ("balsorine-soak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dossier);
  Etat.Dossier = dossier;
  ReinitialiserEtat();
  InstallerServicesConsole();

  // The sizes of the files come from a generator of their own, so that a
  // seed gives the same sequence of runs.
  TGenerateur tailles{graineBase ^ 0x5eed5eedu};
  const auto debut = Horloge::now();
  uint32_t graine = graineBase;
  for (int numero = 0; TotalCles() < objectif; ++numero, ++graine) {
    const int ordre = numero % 3;
    const bool trace = numero % 10 == 9;
    const int n = trace ? 1 + static_cast<int>(tailles.Tirer(500)) : 1 + static_cast<int>(tailles.Tirer(3000));
    if (!Executer(graine, n, ordre, trace)) continue;
    if (!Suivant(Recherche, ordre, graine, &Verifier) && !Executer(graine, n, ordre, trace)) continue;
    Suivant(ConvergenceRun, ordre, graine, &Convergence);
  }
  const double total = std::chrono::duration<double>(Horloge::now() - debut).count();
  ReinitialiserEtat();
  std::filesystem::remove_all(dossier);

  long long runs = 0;
  for (int g = 0; g < NbGenres; ++g) runs += bilan.runs[g];
  std::printf("Soak : %lld runs, %lld clés en %.1f s (graine %u)\n", runs, TotalCles(), total, graineBase);
  for (int g = 0; g < NbGenres; ++g)
    std::printf("  %-12s %6lld runs (%lld arrêtés)  %9lld clés  %8.1f s\n", NomGenre[g], bilan.runs[g],
                bilan.arretes[g], bilan.cles[g], bilan.secondes[g]);
  std::printf("Arrêts fatals :%s\n", bilan.arrets.empty() ? " aucun" : "");
  for (const auto& [texte, nombre] : bilan.arrets) std::printf("  %6lld  %s\n", nombre, texte.c_str());
  std::printf("Défauts : %lld\n", bilan.defauts);
  return bilan.defauts == 0 ? 0 : 1;
}
