// SPDX-License-Identifier: GPL-3.0-or-later
// Studies at scale: the time and the peak memory of a study, for key
// counts and bucket capacities, and the growth exponent of its time
// between two key counts.
//
//   build/bench/bench_etude [--cles 100000,1000000] [--capacites 4,50,500,10000] [--ordre K] [--convergence]
//
// Each study runs in a child process of its own (its peak resident size is
// then its own), with seed 1 and one row at the end. The exponent between
// N1 and N2 keys is log(t2 / t1) / log(N2 / N1): 1 for a time linear in the
// keys, about 1.1 for N log N at these sizes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runs/etude.h"

using namespace balsorine;

namespace {

std::vector<long> Liste(const char* texte) {
  std::vector<long> v;
  std::string t = texte;
  size_t debut = 0;
  while (debut <= t.size()) {
    const size_t fin = t.find(',', debut);
    v.push_back(std::strtol(t.substr(debut, fin - debut).c_str(), nullptr, 10));
    if (fin == std::string::npos) break;
    debut = fin + 1;
  }
  return v;
}

struct Mesure {
  double secondes = -1;
  long maxKo = 0;
  long serveurs = 0;
};

// One study in a child process: its time (sent back through a pipe), its
// peak resident size from the kernel's account of the child.
Mesure Mesurer(const TOptionsEtude& o) {
  int tube[2];
  if (::pipe(tube) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(tube[0]);
    long serveurs = 0;
    const auto debut = std::chrono::steady_clock::now();
    LancerEtude(o, [&](const TLigneEtude& l) { serveurs = l.Serveurs; });
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    const double envoi[2] = {s, static_cast<double>(serveurs)};
    if (::write(tube[1], envoi, sizeof envoi) != sizeof envoi) ::_exit(1);
    ::_exit(0);
  }
  ::close(tube[1]);
  double recu[2] = {-1, 0};
  const bool lu = ::read(tube[0], recu, sizeof recu) == static_cast<ssize_t>(sizeof recu);
  ::close(tube[0]);
  int st = 0;
  struct rusage r {};
  ::wait4(pid, &st, 0, &r);
  if (!lu || !WIFEXITED(st) || WEXITSTATUS(st) != 0) return {};
  return {recu[0], r.ru_maxrss, static_cast<long>(recu[1])};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> cles = {100000, 1000000}, capacites = {4, 50, 500, 10000};
  int ordre = 0;
  bool convergence = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cles" && i + 1 < argc) cles = Liste(argv[++i]);
    else if (a == "--capacites" && i + 1 < argc) capacites = Liste(argv[++i]);
    else if (a == "--ordre" && i + 1 < argc) ordre = std::atoi(argv[++i]);
    else if (a == "--convergence") convergence = true;
    else {
      std::fprintf(stderr, "Option inconnue : %s\n", a.c_str());
      return 1;
    }
  }
  std::printf("capacité       clés   serveurs    temps (s)   mémoire (Mo)   exposant\n");
  for (const long c : capacites) {
    double precedent = -1;
    long nPrecedent = 0;
    for (const long n : cles) {
      TOptionsEtude o;
      o.CapaciteCase = static_cast<int>(c);
      o.NbCles = static_cast<int>(n);
      o.OrdreInsertion = ordre;
      o.Echantillon = static_cast<int>(n);
      o.Convergence = convergence;
      const Mesure m = Mesurer(o);
      if (m.secondes < 0) {
        std::printf("%8ld %10ld   échec\n", c, n);
        continue;
      }
      std::string exposant = "";
      if (precedent > 0 && m.secondes > 0) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", std::log(m.secondes / precedent) / std::log(double(n) / double(nPrecedent)));
        exposant = b;
      }
      std::printf("%8ld %10ld %10ld %12.2f %14.1f   %s\n", c, n, m.serveurs, m.secondes, m.maxKo / 1024.0,
                  exposant.c_str());
      std::fflush(stdout);
      precedent = m.secondes;
      nPrecedent = n;
    }
  }
  return 0;
}
