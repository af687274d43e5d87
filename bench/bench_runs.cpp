// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the runs on 3000 keys, in a temporary folder.
//
//   build/bench/bench_runs            (all)
//   build/bench/bench_runs --benchmark_filter=Execution
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "cli/services_console.h"
#include "engine/etat.h"
#include "runs/convergence.h"
#include "runs/execution.h"
#include "runs/intervalle.h"
#include "runs/options.h"
#include "runs/recherche.h"

using namespace balsorine;

namespace {

struct Dossier {
  Dossier() {
    chemin = std::filesystem::temp_directory_path() / ("balsorine-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(chemin);
    Etat.Dossier = chemin;
    ReinitialiserEtat();
    InstallerServicesConsole();
    FixerGraine(42u);
  }
  ~Dossier() {
    ReinitialiserEtat();
    std::filesystem::remove_all(chemin);
  }
  std::filesystem::path chemin;
};

void Options(int ordre, bool trace, bool arbres, bool partition, bool doubles) {
  AppliquerReglages({.NbClesGenerees = 3000,
                     .OrdreInsertion = ordre,
                     .Trace = trace,
                     .VerifArbres = arbres,
                     .VerifPartition = partition,
                     .VerifDoubles = doubles});
}

// Random order, trace and the three checks on (about 68 MB of trace).
void ExecutionTraceEtVerifications(benchmark::State& s) {
  Dossier d;
  for (auto _ : s) {
    Options(0, true, true, true, true);
    Executer();
  }
}

void ExecutionSansVerification(benchmark::State& s) {
  Dossier d;
  const int ordre = static_cast<int>(s.range(0));
  for (auto _ : s) {
    Options(ordre, false, false, false, false);
    Executer();
  }
}

// The follow-up runs on an ascending file (in random order the images of
// the search and convergence runs pass the 2000-node limit).
void Recherche(benchmark::State& s) {
  Dossier d;
  Options(1, false, false, false, false);
  Executer();
  for (auto _ : s) Verifier();
}

void ConvergenceCroissante(benchmark::State& s) {
  Dossier d;
  Options(1, false, false, false, false);
  Executer();
  for (auto _ : s) Convergence();
}

void RequeteToutLeFichier(benchmark::State& s) {
  Dossier d;
  Options(0, false, false, false, false);
  Executer();
  for (auto _ : s) RequeteIntervalle(1, "a", "zzzzzzz");
}

}  // namespace

BENCHMARK(ExecutionTraceEtVerifications)->Unit(benchmark::kMillisecond);
BENCHMARK(ExecutionSansVerification)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Recherche)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvergenceCroissante)->Unit(benchmark::kMillisecond);
BENCHMARK(RequeteToutLeFichier)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
