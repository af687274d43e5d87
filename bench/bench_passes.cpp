// The exchange sort of a run's compact entries: the scalar passes against
// the vector passes (PassesParGroupe at a time, the scalar ones for the rest), side
// by side in one run. Each round times both on the same entries, in turn;
// the figures are medians over the rounds.
//
//   build/bench/bench_passes [rounds]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tri/passes.h"
#include "tri/tri_vecteur.h"

using namespace balsorine;

namespace {

using Horloge = std::chrono::steady_clock;

// Entries as the sort makes them for a run of n generated lines: a compact
// line (below 38^9) above the index.
std::vector<uint64_t> Entrees(int n, bool croissant, unsigned graine) {
  std::mt19937_64 g(graine);
  std::vector<uint64_t> e(static_cast<size_t>(n) + 1);
  for (int k = 1; k <= n; ++k)
    e[k] = (g() % 3'904'305'912'313'344ULL << 16) | static_cast<uint64_t>(croissant ? k : 0xFFFF - k);
  return e;
}

const Tab1<std::string, TailleMonotonie> SansLignes{};

template <bool Croissant>
void Scalaire(std::vector<uint64_t>& e, int n) {
  Passes<Croissant, true>(e.data(), SansLignes, n);
}

template <bool Croissant>
void Vecteur(std::vector<uint64_t>& e, int n) {
  const int debut = PassesVectorielles(e.data(), n, Croissant);
  Passes<Croissant, true>(e.data(), SansLignes, n, debut);
}

double Microsecondes(Horloge::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <bool Croissant>
void Comparer(int n, int tours) {
  std::vector<double> scalaire, vecteur, rapport;
  for (int t = 0; t < tours; ++t) {
    const std::vector<uint64_t> depart = Entrees(n, Croissant, static_cast<unsigned>(t + 1));
    std::vector<uint64_t> a = depart, b = depart;
    const bool vecteurDAbord = t % 2 == 1;
    Horloge::duration da{}, db{};
    for (int fois = 0; fois < 2; ++fois) {
      if ((fois == 0) != vecteurDAbord) {
        const auto debut = Horloge::now();
        Scalaire<Croissant>(a, n);
        da = Horloge::now() - debut;
      } else {
        const auto debut = Horloge::now();
        Vecteur<Croissant>(b, n);
        db = Horloge::now() - debut;
      }
    }
    if (a != b) {
      std::fprintf(stderr, "résultats différents, n = %d\n", n);
      std::exit(1);
    }
    scalaire.push_back(Microsecondes(da));
    vecteur.push_back(Microsecondes(db));
    rapport.push_back(Microsecondes(da) / Microsecondes(db));
  }
  std::printf("%-11s n = %3d   scalaires %7.1f µs   vectorielles %7.1f µs   rapport (médiane des paires) %.2f\n",
              Croissant ? "croissant" : "décroissant", n, Mediane(scalaire), Mediane(vecteur), Mediane(rapport));
}

}  // namespace

int main(int argc, char** argv) {
  const int tours = argc > 1 ? std::atoi(argv[1]) : 301;
  if (!PassesVectoriellesPossibles()) {
    std::printf("pas d'AVX2 sur cette machine : seules les passes scalaires tournent\n");
    return 0;
  }
  for (int n : {750, 800, 100}) {
    Comparer<true>(n, tours);
    Comparer<false>(n, tours);
  }
  return 0;
}
