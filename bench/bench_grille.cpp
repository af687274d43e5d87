// SPDX-License-Identifier: GPL-3.0-or-later
// The speed-up of an experience grid with several cells at once.
//
//   build/bench/bench_grille [--series S] [--tours N] [--jobs 2,4,8,15] [--cli CHEMIN] [--avant CHEMIN]
//
// The grid is the console's experience of 240 cells (--cles 100,500,1000,3000
// --ordre aleatoires,croissant,decroissant --graines 1-20), its cells in the
// temporary folders the program chooses (a memory file system when there is
// one). A round runs it once with --jobs 1 and once with each count of the
// list, in an order that turns from round to round; each speed-up is the
// time with --jobs 1 over the time with --jobs J of the same round. A
// series gives the medians of its rounds, and the figures are the median of
// the series with their lowest and highest. With --avant, another build
// runs the same rounds too. Every CSV is checked to be the first one's bytes.
//
// The machine may be shared: the load average (1 min) is noted before each
// series and given with the figures, and so is the processor time of each
// grid (user + system, the cells' included) over that of --jobs 1: above 1,
// the cells at once cost more than one after the other (memory, the
// kernel's locks), which a wall-clock speed-up alone does not tell from a
// loaded machine.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/mediane.h"

#ifndef BALSORINE_CLI
#define BALSORINE_CLI "balsorine-cli"
#endif

namespace fs = std::filesystem;

extern char** environ;

using balsorine::bench::Mediane;
using balsorine::bench::Resume;
using balsorine::bench::Resumer;

namespace {

using Horloge = std::chrono::steady_clock;

[[noreturn]] void Echec(const std::string& m) {
  std::fprintf(stderr, "bench_grille : %s\n", m.c_str());
  std::exit(1);
}

std::string Lire(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream o;
  o << in.rdbuf();
  return o.str();
}

struct Temps {
  double mur = 0, processeur = 0;  // seconds: start to exit, user + system
};

// The grid with jobs cells at once, its CSV in csv; its times.
Temps Grille(const std::string& cli, int jobs, const fs::path& csv) {
  std::vector<std::string> args = {cli,      "experience", "--cles",   "100,500,1000,3000",      "--ordre",
                                   "aleatoires,croissant,decroissant", "--graines", "1-20", "--jobs",
                                   std::to_string(jobs), "--sortie", csv.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = Horloge::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, cli.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    Echec("lancement de " + cli + " impossible");
  int statut = 0;
  struct rusage r {};
  if (wait4(pid, &statut, 0, &r) != pid) Echec("attente de " + cli + " impossible");
  const auto t1 = Horloge::now();
  if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) Echec(cli + " a fini autrement qu'attendu");
  auto secondes = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {std::chrono::duration<double>(t1 - t0).count(), secondes(r.ru_utime) + secondes(r.ru_stime)};
}

// The measures of one build: per series, the median time of each count
// (index 0: --jobs 1) and the median speed-up of each other count.
struct Mesures {
  std::vector<std::vector<double>> temps, acceleration, processeur;
};

double Charge() {
  double c[1] = {0};
  return getloadavg(c, 1) == 1 ? c[0] : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int series = 10, tours = 3;
  std::vector<int> jobs = {2, 4, 8, 15};
  std::string cli = BALSORINE_CLI, avant;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--series" && i + 1 < argc) {
      series = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--tours" && i + 1 < argc) {
      tours = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--jobs" && i + 1 < argc) {
      jobs.clear();
      std::istringstream in(argv[++i]);
      for (std::string j; std::getline(in, j, ',');)
        if (std::atoi(j.c_str()) > 1) jobs.push_back(std::atoi(j.c_str()));
      if (jobs.empty()) Echec("--jobs attend des nombres supérieurs à 1");
    } else if (a == "--cli" && i + 1 < argc) {
      cli = argv[++i];
    } else if (a == "--avant" && i + 1 < argc) {
      avant = argv[++i];
    } else {
      Echec("usage : bench_grille [--series S] [--tours N] [--jobs 2,4,8,15] [--cli CHEMIN] [--avant CHEMIN]");
    }
  }
  std::vector<int> comptes = {1};
  comptes.insert(comptes.end(), jobs.begin(), jobs.end());
  std::vector<std::string> builds = {cli};
  if (!avant.empty()) builds.push_back(avant);

  const fs::path base = fs::temp_directory_path() / ("balsorine-bench-grille-" + std::to_string(getpid()));
  fs::create_directories(base);
  const fs::path reference = base / "reference.csv", csv = base / "grille.csv";
  Grille(cli, 15, reference);  // warm-up, and the bytes every grid must give
  const std::string attendu = Lire(reference);
  std::printf("Grille de 240 cellules, %ld cœurs en ligne ; %d séries de %d tours, médianes.\n",
              sysconf(_SC_NPROCESSORS_ONLN), series, tours);

  std::vector<Mesures> mesures(builds.size());
  for (Mesures& m : mesures) {
    m.temps.assign(comptes.size(), {});
    m.acceleration.assign(comptes.size(), {});
    m.processeur.assign(comptes.size(), {});
  }
  std::vector<double> charges;
  long tour = 0;
  for (int s = 0; s < series; ++s) {
    // Per build and count, the times of the series' rounds.
    charges.push_back(Charge());
    std::vector<std::vector<std::vector<double>>> t(builds.size(), std::vector<std::vector<double>>(comptes.size()));
    std::vector<std::vector<std::vector<double>>> cpu = t;
    for (int k = 0; k < tours; ++k, ++tour) {
      // The order of the runs turns, builds and counts together.
      const size_t n = builds.size() * comptes.size();
      for (size_t r = 0; r < n; ++r) {
        const size_t e = (r + static_cast<size_t>(tour)) % n;
        const size_t b = e / comptes.size(), c = e % comptes.size();
        const Temps g = Grille(builds[b], comptes[c], csv);
        t[b][c].push_back(g.mur);
        cpu[b][c].push_back(g.processeur);
        if (Lire(csv) != attendu) Echec("le CSV de " + builds[b] + " --jobs " + std::to_string(comptes[c]) + " diffère");
      }
    }
    for (size_t b = 0; b < builds.size(); ++b)
      for (size_t c = 0; c < comptes.size(); ++c) {
        mesures[b].temps[c].push_back(Mediane(t[b][c]));
        std::vector<double> a, p;
        for (int k = 0; k < tours; ++k) {
          const auto tk = static_cast<size_t>(k);
          a.push_back(t[b][0][tk] / t[b][c][tk]);
          p.push_back(cpu[b][c][tk] / cpu[b][0][tk]);
        }
        mesures[b].acceleration[c].push_back(Mediane(a));
        mesures[b].processeur[c].push_back(Mediane(p));
      }
  }
  for (size_t b = builds.size(); b-- > 0;) {
    std::printf("\n%s (%s)\n", b == 0 ? "programme" : "avant", builds[b].c_str());
    for (size_t c = 0; c < comptes.size(); ++c) {
      const Resume tm = Resumer(mesures[b].temps[c]);
      std::printf("  --jobs %-2d %7.3f s", comptes[c], tm.mediane);
      if (c > 0) {
        const Resume a = Resumer(mesures[b].acceleration[c]);
        std::printf("   %5.2f x --jobs 1 (séries de %.2f à %.2f) ; processeur %.2f x", a.mediane, a.bas, a.haut,
                    Mediane(mesures[b].processeur[c]));
      }
      std::printf("\n");
    }
  }
  const Resume charge = Resumer(charges);
  std::printf("\nCharge de la machine (moyenne sur 1 min, au début de chaque série) : médiane %.1f, de %.1f à %.1f.\n",
              charge.mediane, charge.bas, charge.haut);
  fs::remove_all(base);
  return 0;
}
