// SPDX-License-Identifier: GPL-3.0-or-later
// Time of the external sort's steps on a data file of generated lines.
//
//   build/bench/bench_tri [--cles N] [--tours N] [--ordre croissant|decroissant]
//
// In a folder on a memory file system ($XDG_RUNTIME_DIR, else /dev/shm),
// the same data file (N lines "client blank key" of a fixed seed, 3000 by
// default) is written afresh before each round, then cut into runs
// (CreerMonotonies, the in-memory sort included), merged
// (FusionnerMonotonies) and put in place (RemplacerFichier), each step
// timed. Prints the medians over the rounds, in microseconds, on one line:
// two builds run in turn give before/after figures side by side.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/etat.h"
#include "engine/fichier_texte.h"
#include "engine/noms_fichiers.h"
#include "tri/tri.h"
#include "bench/mediane.h"

namespace fs = std::filesystem;
using namespace balsorine;

using balsorine::bench::Mediane;

namespace {

using Horloge = std::chrono::steady_clock;

double Microsecondes(Horloge::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Lines as the key generator makes them: 3 to 7 letters, client 1 to 4.
std::string Donnees(int n) {
  std::mt19937 g(777);
  std::string octets;
  for (int i = 0; i < n; ++i) {
    octets += static_cast<char>('1' + g() % 4);
    octets += ' ';
    const int longueur = 3 + static_cast<int>(g() % 5);
    for (int c = 0; c < longueur; ++c) octets += static_cast<char>('a' + g() % 26);
    octets += "\r\n";
  }
  return octets;
}

}  // namespace

int main(int argc, char** argv) {
  int cles = 3000, tours = 200;
  bool croissant = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--cles")) cles = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--tours")) tours = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--ordre")) croissant = std::strcmp(argv[i + 1], "decroissant") != 0;
  }
  const char* memoire = std::getenv("XDG_RUNTIME_DIR");
  const fs::path dossier = fs::path(memoire && *memoire ? memoire : "/dev/shm") /
                           ("balsorine-bench-tri-" + std::to_string(::getpid()));
  fs::create_directories(dossier);
  Etat.Dossier = dossier;
  ReinitialiserEtat();
  Etat.Reglages.OrdreInsertion = croissant ? InsertionsCroissantes : InsertionsDecroissantes;
  const std::string octets = Donnees(cles);
  std::vector<double> creer, fusionner, remplacer, total;
  for (int t = 0; t < tours; ++t) {
    TFichierEcriture f;
    f.Creer(CheminDe(NomDonnees));
    f.EcrireOctets(octets);
    f.Fermer();
    const auto t0 = Horloge::now();
    CreerMonotonies();
    const auto t1 = Horloge::now();
    FusionnerMonotonies();
    const auto t2 = Horloge::now();
    RemplacerFichier();
    const auto t3 = Horloge::now();
    creer.push_back(Microsecondes(t1 - t0));
    fusionner.push_back(Microsecondes(t2 - t1));
    remplacer.push_back(Microsecondes(t3 - t2));
    total.push_back(Microsecondes(t3 - t0));
  }
  std::printf("monotonies %.1f µs, fusion %.1f µs, remplacement %.1f µs, total %.1f µs\n", Mediane(creer), Mediane(fusionner),
              Mediane(remplacer), Mediane(total));
  std::error_code ec;
  fs::remove_all(dossier, ec);
  return 0;
}
